#pragma once

#include <JuceHeader.h>
#include <atomic>

namespace juce
{

/** The code bookkeeping of one hardware-bound value, shared by the I/O thread
    (reports in, replies out) and the message thread (store changes, echo check).

    The outgoing code and its pending mark live in one atomic slot, so a value
    is taken exactly once and a racing take can never pair a stale code with a
    fresh mark. Codes are 64-bit so one exchange serves every kind of handle.
*/
class HidCodeExchange
{
public:
    using Code = int64;
    static constexpr Code none = -1;                 // no code known / none awaited
    static constexpr int resendIntervalMs = 1000;

    enum class Arrival { unchanged, received, confirmed, ignored };

    /** A code the unit reports (I/O thread). received: hand getReceived() to
        the store; confirmed: the awaited write arrived, stop the echo check. */
    Arrival arrive (Code raw) noexcept;

    /** Marks a code to go out with the next report. */
    void queue (Code code) noexcept                  { outgoing.store (code); }
    bool isPending() const noexcept                  { return outgoing.load() != emptySlot; }

    /** Takes the pending code, if any, and starts awaiting it (sent at 'now'). */
    bool take (Code& code, int64 now) noexcept;

    /** The last code taken, pending or not; for a forced send. */
    Code takeOrRepeat (int64 now) noexcept;

    enum class Echo { settled, waiting, requeued };

    /** The echo check: settled when the unit shows the awaited code (or none is
        awaited); otherwise, once the resend interval has passed, the awaited code
        is queued again unless a newer one is pending. remainingMs says when to
        look again while waiting. */
    Echo checkEcho (int64 now, int& remainingMs) noexcept;

    Code getUnitCode() const noexcept                { return unitCode.load(); }
    Code getReceived() const noexcept                { return received.load(); }
    Code getAwaited() const noexcept                 { return awaited.load(); }
    Code peekOutgoing() const noexcept               { const auto c = outgoing.load(); return c == emptySlot ? none : c; }

private:
    static constexpr Code emptySlot = std::numeric_limits<Code>::min();

    std::atomic<Code> unitCode { none };   // last reported or confirmed
    std::atomic<Code> received { none };   // handed to the message thread
    std::atomic<Code> outgoing { emptySlot };
    std::atomic<Code> awaited { none };
    std::atomic<Code> lastSent { none };
    std::atomic<int64> sentAt { 0 };
};

} // namespace juce
