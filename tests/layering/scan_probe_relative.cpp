// Must be refused by the include scan: a path relative to a core file reaches a window header.
#include "../../ui/common/ErrorGuard.h"
