/*
 * Supplies the default clock, one shared object without state, built on the first call.
 */
#include "library/processor/VtClock.h"

namespace juce
{

namespace
{
struct MonotonicClock : VtClock
{
    double nowMs() const noexcept override { return Time::getMillisecondCounterHiRes(); }
};
}

const VtClock& VtClock::monotonic() noexcept
{
    static const MonotonicClock clock;
    return clock;
}

} // namespace juce
