#pragma once

#include <QVector>

// Lists of quote-header identifiers.
using TIntArray = QVector<qint32>;
