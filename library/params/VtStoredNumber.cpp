/*
 * Filters a var by type, then finiteness, then range and wholeness.
 */
#include "library/params/VtStoredNumber.h"

#include <cmath>

namespace juce
{

bool VtStoredNumber::isNumber (const var& v) noexcept
{
    return v.isInt() || v.isInt64() || v.isDouble() || v.isBool();
}

std::optional<double> VtStoredNumber::finite (const var& v)
{
    if (! isNumber (v))
        return {};

    const auto d = (double) v;
    return std::isfinite (d) ? std::optional<double> (d) : std::nullopt;
}

std::optional<int> VtStoredNumber::wholeIn (const var& v, int lowest, int highest)
{
    const auto d = finite (v);

    // The range is tested before the cast, because converting an out-of-range double to int is
    // undefined. 3.0 gives 3, 2.5 gives nothing.
    if (! d || *d < (double) lowest || *d > (double) highest || *d != std::floor (*d))
        return {};

    return (int) *d;
}

} // namespace juce
