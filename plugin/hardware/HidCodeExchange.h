#pragma once

#include <JuceHeader.h>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace juce
{

/** What every kind of code exchange answers with. */
struct HidCodeExchangeResults
{
    static constexpr int resendIntervalMs = 1000;

    enum class Arrival
    {
        unchanged,
        received,
        confirmed,
        ignored
    };
    enum class Echo
    {
        settled,
        waiting,
        requeued
    };
};

/** The code bookkeeping of one hardware-bound value, shared by the I/O thread
    (reports in, replies out) and the message thread (store changes, echo check).

    The outgoing code and its pending mark live in one atomic slot, so a value
    is taken exactly once and a racing take can never pair a stale code with a
    fresh mark. Codes says how a code is held: HidIntegerCodes (64-bit, so one
    exchange serves every integer width) or HidVarCodes.

    The unit takes replies in the order they are sent, but a report made before
    it took one still shows what it had. So a code the unit reports is one of
    ours, late, when we wrote it, or it was what the report we wrote over
    showed, since the unit last showed one of ours; anything else is a turn on
    the unit, which wins over any write of ours still on its way. Those codes
    are kept oldest first: the unit showing one of them drops the older ones.
*/
template <typename Codes>
class HidCodeExchangeOf : public HidCodeExchangeResults
{
public:
    using Code = typename Codes::Code;
    static inline const Code none = Codes::none(); // no code known / none awaited

    /** A code the unit reports (I/O thread). received: a turn on the unit,
        hand getReceived() to the store (nothing of ours is awaited or pending
        any more); confirmed: the awaited write arrived, stop the echo check;
        ignored: an earlier write of ours, shown late. */
    Arrival arrive (const Code& raw) noexcept;

    /** Marks a code to go out with the next report. */
    void queue (const Code& code) noexcept { outgoing.store (code); }
    bool isPending() const noexcept { return outgoing.load() != Codes::empty(); }

    /** Takes the pending code, if any, and starts awaiting it (sent at 'now').
        shown: what the report the code goes out in held, which reports made
        before the unit takes the code still show. */
    bool take (Code& code, int64 now, const Code& shown = none) noexcept;

    /** The last code taken, pending or not; for a forced send. */
    Code takeOrRepeat (int64 now, const Code& shown = none) noexcept;

    /** The echo check: settled when the unit shows the awaited code (or none is
        awaited); otherwise, once the resend interval has passed, the awaited code
        is queued again unless a newer one is pending. remainingMs says when to
        look again while waiting. */
    Echo checkEcho (int64 now, int& remainingMs) noexcept;

    Code getUnitCode() const noexcept { return unitCode.load(); }
    Code getReceived() const noexcept { return received.load(); }
    Code getAwaited() const noexcept { return awaited.load(); }
    Code peekOutgoing() const noexcept
    {
        const auto c = outgoing.load();
        return c == Codes::empty() ? none : c;
    }

    /** How many codes of ours a report can still show late; the unit would need
        that many replies in flight. */
    static constexpr int historySize = 64;

private:
    using Slot = typename Codes::Atomic;

    void startAwaiting (const Code& code, const Code& shown, int64 now) noexcept;
    /** Forgets every code of ours older than the oldest 'raw' among them (all of
        them when raw is none of ours); true when it was one. */
    bool forgetCodesBefore (const Code& raw) noexcept;

    Slot unitCode { none }; // last reported or confirmed
    Slot received { none }; // handed to the message thread
    Slot outgoing { Codes::empty() };
    Slot awaited { none };
    Slot lastSent { none };
    std::atomic<int64> sentAt { 0 };

    std::mutex historyLock; // I/O and message threads only, never the audio thread
    std::array<Code, historySize> history {};
    int historyCount = 0;
};

/** Integer codes of any width up to 64 bits; -1 is "none". */
struct HidIntegerCodes
{
    using Code = int64;
    using Atomic = std::atomic<int64>;

    static constexpr Code none() noexcept { return -1; }
    static constexpr Code empty() noexcept { return std::numeric_limits<Code>::min(); }
    static bool same (Code a, Code b) noexcept { return a == b; }
};

/** A shared pointer read and replaced atomically, spelt like std::atomic.
    The standard library guards these operations with a lock of its own, so
    they belong on the I/O and message threads, never on the audio thread. */
template <typename T>
class HidAtomicSharedPtr
{
public:
    using Ptr = std::shared_ptr<T>;

    HidAtomicSharedPtr (Ptr initial) noexcept : ptr (std::move (initial)) {}

    Ptr load() const noexcept { return std::atomic_load (&ptr); }
    void store (Ptr p) noexcept { std::atomic_store (&ptr, std::move (p)); }
    Ptr exchange (Ptr p) noexcept { return std::atomic_exchange (&ptr, std::move (p)); }
    /** Compares pointers, as std::atomic compares values. */
    bool compare_exchange_strong (Ptr& expected, Ptr desired) noexcept
    {
        return std::atomic_compare_exchange_strong (&ptr, &expected, std::move (desired));
    }

private:
    Ptr ptr;

    JUCE_DECLARE_NON_COPYABLE (HidAtomicSharedPtr)
};

/** Codes that are vars, each held in its own shared pointer; two codes are the
    same when their vars are equal. A null pointer is "none", and marks an
    empty outgoing slot too: a var code is never queued null. */
struct HidVarCodes
{
    using Code = std::shared_ptr<const var>;
    using Atomic = HidAtomicSharedPtr<const var>;

    static Code none() noexcept { return {}; }
    static Code empty() noexcept { return {}; }
    static bool same (const Code& a, const Code& b) noexcept
    {
        return a == b || (a != nullptr && b != nullptr && *a == *b);
    }
};

using HidCodeExchange = HidCodeExchangeOf<HidIntegerCodes>;
using HidVarCodeExchange = HidCodeExchangeOf<HidVarCodes>;

} // namespace juce
