#pragma once

#include <JuceHeader.h>
#include <functional>

namespace juce
{

/** A monotonic millisecond clock that tests replace with a stepped one, so
    that elapsed-time logic can be checked without sleeping. */
using VtMillisecondClock = std::function<double()>;

inline double vtMonotonicMilliseconds()
{
    return Time::getMillisecondCounterHiRes();
}

} // namespace juce
