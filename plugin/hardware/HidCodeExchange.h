#pragma once

#include <JuceHeader.h>
#include <array>
#include <memory>
#include <mutex>

namespace juce
{

/** What every kind of code exchange answers with. */
struct HidCodeExchangeResults
{
    static constexpr int resendIntervalMs = 1000;

    /** How long a write may take to show in the unit's reports: until this
        many reports have been applied after the reply that carried it and this
        much time has passed. Both, so that reports read in a burst after the
        I/O thread fell behind (made before the write) never end it early. */
    static constexpr int lateReports = 8;
    static constexpr int lateMs = 100;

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
    (reports in, replies out) and the message thread (store changes, echo check,
    turns handed to the store). Never touched on the audio thread, so one lock
    guards it all.

    The model of the link, for one control:
    - The target is the code the plug-in wants the unit to show: the store's
      value, or the user's turn once heard. Every reply carries the target of
      every control, never the byte as the report it answers showed it, so no
      reply of ours puts back a code of ours (queue marks a reply as wanted;
      carry writes the target into one).
    - The unit takes replies in the order they were written, each after a
      delay, and a report made before it took one still shows what it had. So
      the codes the unit may show without anybody turning a knob are, oldest
      first: the code it showed before our writes in flight, then the target
      of each reply still in flight (a code repeated by the next reply is kept
      once). A code of ours shown late is never a turn. Seeing one of them
      drops nothing: the user may have turned to it while an older reply is
      still on its way. Once the first reply carrying a code is older than the
      window (below), the codes before it go.
    - A code outside that list is the user's turn: it becomes the target and
      goes to the store. A reply still in flight (one carrying another
      control's change carries this control's code too) can be taken by the
      unit after the turn; the turn is then sent after it, so the unit ends at
      the turn: a turn wins over every write still on its way.
    - The window: a reply is taken as possibly in flight until lateReports
      reports have been applied after it and lateMs have passed (about ten
      report periods). Within it a turn to a code the list holds (the code
      shown before a write, most often) cannot be told from the unit being
      late by a report's content: it is heard once the window ends if the unit
      still shows it; if a reply still on its way reaches the unit first, our
      code stands on both sides. A unit that did not take a write within the
      window is believed the same way: what it shows is heard as its own.
    - A turn heard here and not yet in the store yields to any store change
      the message thread makes first (a preset load, a reset, an edit): the
      later of the two wins on both sides.
    - Until the unit shows the target and the last reply carried it, the
      echo check asks for the target again every resendIntervalMs.

    The list holds historySize codes; past that, the oldest go (the unit would
    need that many replies in flight). Codes says how a code is held:
    HidIntegerCodes (64-bit, so one exchange serves every integer width) or
    HidVarCodes.
*/
template <typename Codes>
class HidCodeExchangeOf : public HidCodeExchangeResults
{
public:
    using Code = typename Codes::Code;
    static inline const Code none = Codes::none(); // no code known / none awaited

    /** A code the unit reports (I/O thread), once per applied report.
        received: a turn on the unit, the message thread hands takeReceived()
        to the store; confirmed: the unit shows the target the last reply
        carried; ignored: a code of ours shown late; unchanged: nothing new. */
    Arrival arrive (const Code& raw, int64 now) noexcept;
    /** A code the plug-in takes as the unit's own, whatever it sent (giving
        the unit back its settings): handled as a turn. */
    Arrival adopt (const Code& raw, int64 now) noexcept;

    /** The store's value became this code (message thread): it is the target,
        and a reply is wanted even when the unit shows it already. */
    void queue (const Code& code) noexcept;
    /** A reply is wanted for this control. */
    bool isPending() const noexcept;

    /** Writes nothing itself: returns the target to write into a reply
        answering a report that showed 'shown', and records it as in flight. */
    Code carry (const Code& shown, int64 now) noexcept;

    /** The echo check: settled when the unit shows the target the last reply
        carried (or there is no target); otherwise, once the resend interval has
        passed since the last reply, a reply is wanted again. remainingMs says
        when to look again while waiting. */
    Echo checkEcho (int64 now, int& remainingMs) noexcept;

    /** The turn heard last, unless a store change came after it (message thread). */
    bool takeReceived (Code& code) noexcept;
    /** A turn heard and not yet handed to the store. */
    bool isTurnWaiting() const noexcept;

    /** The unit is gone: nothing it showed or may show is known any more. */
    void forgetUnit() noexcept;

    Code getUnitCode() const noexcept;
    Code getTarget() const noexcept;
    /** The target until the echo check would settle, otherwise none. */
    Code getAwaited() const noexcept;

    static constexpr int historySize = 64;

private:
    struct Shown
    {
        Code code {};
        // The first reply that carried the code, and the last.
        int64 reportsAtWrite = 0, msAtWrite = 0;
        int64 reportsAtLastWrite = 0, msAtLastWrite = 0;
    };

    bool isWithinWindow (int64 reportsAt, int64 msAt, int64 now) const noexcept
    {
        return reports - reportsAt < lateReports || now - msAt < lateMs;
    }

    bool isSettledLocked() const noexcept;
    Arrival heardLocked (const Code& raw, int64 now) noexcept;
    void dropBefore (int index) noexcept;
    void append (const Code& code, int64 now) noexcept;
    Shown shownByUnit (const Code& code, int64 now) const noexcept;
    int find (const Code& code) const noexcept;

    mutable std::mutex lock;
    Code target = none;
    Code unitCode = none;
    Code received = none;
    bool pending = false, turnWaiting = false;
    int64 lastCarryMs = 0;
    int64 reports = 0; // applied reports since the unit was connected

    std::array<Shown, historySize> list {};
    int listCount = 0;
};

/** Integer codes of any width up to 64 bits; -1 is "none". */
struct HidIntegerCodes
{
    using Code = int64;

    static constexpr Code none() noexcept { return -1; }
    static bool same (Code a, Code b) noexcept { return a == b; }
};

/** Codes that are vars, each held in its own shared pointer; two codes are the
    same when their vars are equal. A null pointer is "none". */
struct HidVarCodes
{
    using Code = std::shared_ptr<const var>;

    static Code none() noexcept { return {}; }
    static bool same (const Code& a, const Code& b) noexcept
    {
        return a == b || (a != nullptr && b != nullptr && *a == *b);
    }
};

using HidCodeExchange = HidCodeExchangeOf<HidIntegerCodes>;
using HidVarCodeExchange = HidCodeExchangeOf<HidVarCodes>;

} // namespace juce
