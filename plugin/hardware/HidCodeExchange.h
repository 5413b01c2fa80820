#pragma once

#include <JuceHeader.h>
#include <array>
#include <memory>
#include <mutex>
#include "plugin/hardware/HidReplyLedger.h"

namespace juce
{

/** What every kind of code exchange answers with. */
struct HidCodeExchangeResults
{
    /** A target the unit does not show goes out again this long after the
        last reply that carried it. */
    static constexpr int resendIntervalMs = 1000;

    /** How late the unit may take a reply: until this many reports have been
        applied after the last reply that carried a code and this much time has
        passed, the code may still come. Both, so that reports read in a burst
        after the I/O thread fell behind (made before the reply was sent) never
        end it early. */
    static constexpr int lateBoundReports = 128;
    static constexpr int lateBoundMs = 5000;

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
      value, the user's turn once heard, or the unit's first settings given
      back (adopt). Every reply carries the target of every control (queue
      marks a reply as wanted; carry writes the code into one), and a ledger
      shared by the unit's controls numbers the replies (HidReplyLedger).
    - The unit takes replies in the order they were written, each after a
      delay, and a report made before it took one still shows what it had.
      The record is the list of codes the unit may show without anybody
      turning a knob, in the order it can show them: first the code it is
      known to be at (what a report showed, or a turn), then the code of each
      later reply not known to have been taken, one entry for a run of replies
      carrying the same code.
    - A report moves along the list and never back: a shown code moves to its
      first entry from the current one on, and the entries before it go. A
      code of ours shown late, however late (up to the bound below), is found
      there and is never a turn.
    - A code not found is the user's turn, heard at once: it becomes the
      target and goes to the store. Once the unit has shown a code only the
      latest replies carried, any change is such a turn. The replies not known to be taken when
      it was heard can still reach the unit after it: their codes stay on the
      list behind the turn, and the turn is sent once more after them, so the
      unit ends at the turn: it wins over every write on its way.
    - Behind a turn, codes go once the ledger knows a later reply was taken
      (the unit can no longer take the earlier ones), and the turn itself once
      a reply sent after it is known taken. Elsewhere a control moves only on
      its own codes. Between the first entry and the last, a code also goes
      once lateBoundReports reports and lateBoundMs have passed since the last
      reply that carried it: a reply is not taken later than that, and one
      taken later still is heard as a turn to its code.
    - What a report cannot tell: a turn to a code still on the list is taken
      for the unit being late. That is the turn back to the code shown before
      a write, made after the unit took the write and before a report showed
      it; a turn back, within the bound, to a code behind an earlier turn; and
      a turn onto a code of ours still on its way, which also reads as the
      unit having taken that reply, so an earlier reply of ours taken after it
      is heard as a turn. Each resolves for what the list says: the plug-in's
      target is sent again until the unit shows it.
    - A turn heard here and not yet in the store yields to any store change
      the message thread makes first (a preset load, a reset, an edit): the
      later of the two wins on both sides.
    - Until the unit shows the target and no other code of ours is listed
      (none can still reach it), the echo check runs: whenever it finds the
      unit not showing the target resendIntervalMs after the last reply that
      carried it, the target is wanted again, for as long as it takes. So a
      lost reply goes again, also the last of a step up and back or the one
      sending a turn back when an older reply reaches the unit after the
      target showed; a failed write goes again with the next report, whatever
      the unit shows (resend). Once settled, nothing is sent for this control.

    The list holds historySize entries. When it is full, replies carry the last
    code listed (the target waits) until an entry goes; then the target goes
    out: nothing is dropped to make room. Codes says how a code is held:
    HidIntegerCodes (64-bit, so one exchange serves every integer width) or
    HidVarCodes.
*/
template <typename Codes>
class HidCodeExchangeOf : public HidCodeExchangeResults
{
public:
    using Code = typename Codes::Code;
    static inline const Code none = Codes::none(); // no code known / none awaited

    /** With a ledger of its own: every carry is a reply of its own. */
    HidCodeExchangeOf();

    /** Shares the numbering of the replies with the other controls of a unit
        (before the first reply or report only). */
    void setLedger (std::shared_ptr<HidReplyLedger>) noexcept;

    /** A code the unit reports (I/O thread), once per applied report.
        received: a turn on the unit, the message thread hands takeReceived()
        to the store; confirmed: the unit shows the target and no other code
        of ours can still come; ignored: a code of ours shown late (or the
        target, while an older one may still come); unchanged: nothing new. */
    Arrival arrive (const Code& raw, int64 now) noexcept;
    /** A code the plug-in takes as its own target whatever it sent (giving the
        unit back its settings): handed to the store like a turn, and sent to
        the unit with the next reply like a store change. */
    void adopt (const Code& raw) noexcept;

    /** The store's value became this code (message thread): it is the target,
        and a reply is wanted even when the unit shows it already. */
    void queue (const Code& code) noexcept;
    /** A reply is wanted for this control. */
    bool isPending() const noexcept;
    /** A reply carrying the target may not have reached the unit (a write
        failed): a reply is wanted, whatever the unit shows. */
    void resend() noexcept;

    /** Writes nothing itself: returns the code to write into a reply answering
        a report that showed 'shown' (the target, unless the list is full), and
        records it as carried by the ledger's reply. */
    Code carry (const Code& shown, int64 now) noexcept;

    /** The echo check: settled when the unit shows the target and no other
        code of ours is listed (or there is no target); waiting while the unit
        shows it and an older one may still come; otherwise, once the resend
        interval has passed since the last reply carrying the target, a reply
        is wanted again. remainingMs says when to look again while waiting. */
    Echo checkEcho (int64 now, int& remainingMs) noexcept;

    /** What a control's echo-check timer does when it fires (message thread):
        runs the check and starts itself again (startIn) while not settled.
        Settled, it stops, then looks once more: a reply built meanwhile on the
        I/O thread saw the timer still running and left the check to it. */
    template <typename Stop, typename StartIn>
    void fireEchoTimer (int64 now, Stop&& stop, StartIn&& startIn)
    {
        int remaining = 0;

        if (checkEcho (now, remaining) != Echo::settled)
        {
            startIn (remaining);
            return;
        }

        stop();

        if (getAwaited() != none)
            startIn (resendIntervalMs);
    }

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
    /** How many codes the list holds (the one known shown included). */
    int getNumListed() const noexcept;

    static constexpr int historySize = 64;

private:
    struct Entry
    {
        Code code {};
        // The replies that carried it (noReply: shown by the unit, not sent).
        int64 firstReply = HidReplyLedger::noReply, lastReply = HidReplyLedger::noReply;
        // When the last of them was sent.
        int64 reportsAtLast = 0, msAtLast = 0;
        // A turn: the replies up to this one were built before it was heard.
        bool turn = false;
        int64 repliesBeforeTurn = HidReplyLedger::noReply;
    };

    bool isShownLocked() const noexcept;
    bool isSettledLocked() const noexcept;
    void heardLocked (const Code& raw) noexcept;
    void retireLocked (int64 now) noexcept;
    void dropBefore (int index) noexcept;
    void remove (int index) noexcept;
    void hint (int index) noexcept;
    int find (const Code& code) const noexcept;
    int64 lastTargetMsLocked() const noexcept;

    mutable std::mutex lock;
    std::shared_ptr<HidReplyLedger> ledger;
    Code target = none;
    Code unitCode = none;
    Code received = none;
    bool pending = false, turnWaiting = false, full = false;
    int64 lastTargetMs = 0; // the last reply that carried the target
    int64 reports = 0;      // applied reports since the unit was connected

    // One more than historySize: room for the turn in front of a full list.
    std::array<Entry, historySize + 1> list {};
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
