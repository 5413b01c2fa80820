#pragma once

#include <JuceHeader.h>

namespace juce
{

/** The millisecond clock that every piece of time-dependent logic reads: merge
    windows, gesture timers, resends, keep-alives, holds, fades and ballistics.

    Each user holds one instance, handed to it, and falls back to monotonic()
    until then; a test hands in a clock it moves by hand, so elapsed-time logic
    is checked without sleeping. The time is monotonic, never wall-clock time,
    and only differences between readings mean anything. nowMs may be called
    from any thread; an implementation must allow that.
*/
class VtClock
{
public:
    virtual ~VtClock() = default;

    virtual double nowMs() const noexcept = 0;

    /** The process's monotonic high-resolution millisecond counter. */
    static const VtClock& monotonic() noexcept;
};

} // namespace juce
