/*
 * Samples two softplus curves into tables, once per process, and stores their difference at zero
 * for shape() to subtract.
 */
#include "plugin/core/ThdSaturator.h"
#include <cmath>

namespace
{
float curveA (float x)
{
    // At x = 20, the table's end, the exponent is about 43, below the 88 or so where a float exp
    // overflows.
    return std::log (std::exp (((x + 0.798f) / std::sqrt (1974.0f) + 0.04719207f) * 84.0f) + 1.0f) * 0.5f;
}

float curveB (float x)
{
    return std::log (std::exp (((x + 0.168f) / std::sqrt (1835.7024f) + 0.04240882f) * 87.36f) + 1.0f) * 0.46153846f;
}
}

ThdSaturator::ThdSaturator()
    : tableA (curveA, -tableRange, tableRange, tablePoints),
      tableB (curveB, -tableRange, tableRange, tablePoints)
{
    // Taken from the tables, not the curves, so interpolation error cancels and shape (0) is
    // exactly 0.
    dc = lookup (tableA, 0.0f) - lookup (tableB, 0.0f);
}

const ThdSaturator& ThdSaturator::get()
{
    static const ThdSaturator instance;
    return instance;
}
