// Must compile: the same command that refuses a window header builds a core file, so the refusal
// comes from the include roots and not from a broken command line.
#include "core/quotes/QuoteHeaders.h"

qint32 probe(Sql::Connection &db)
{
    return QuoteHeaders::load(db, 1) ? 1 : 0;
}
