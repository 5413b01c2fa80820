#include "plugin/hardware/HidCodeExchange.h"

namespace juce
{

template <typename Codes>
HidCodeExchangeOf<Codes>::HidCodeExchangeOf() : ledger (std::make_shared<HidReplyLedger>())
{
}

template <typename Codes>
void HidCodeExchangeOf<Codes>::setLedger (std::shared_ptr<HidReplyLedger> shared) noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    ledger = std::move (shared);
}

template <typename Codes>
HidCodeExchangeResults::Arrival HidCodeExchangeOf<Codes>::arrive (const Code& raw, int64 now) noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    ++reports;
    retireLocked (now);

    const bool changed = ! Codes::same (raw, unitCode);
    unitCode = raw;

    if (const int index = find (raw); index >= 0)
    {
        hint (index);
        dropBefore (index);

        if (! changed)
            return Arrival::unchanged;

        return isSettledLocked() ? Arrival::confirmed : Arrival::ignored;
    }

    heardLocked (raw);
    return Arrival::received;
}

template <typename Codes>
void HidCodeExchangeOf<Codes>::adopt (const Code& raw) noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    target = raw;
    received = raw;
    turnWaiting = true;
    pending = true;
}

template <typename Codes>
void HidCodeExchangeOf<Codes>::heardLocked (const Code& raw) noexcept
{
    // A turn. The unit shows it now and may still take the replies not known
    // to be taken: their codes stay expected after it, and the turn goes out
    // once more after them.
    target = raw;
    received = raw;
    turnWaiting = true;

    const auto taken = ledger->getTaken();
    Entry turn;
    turn.code = raw;
    turn.turn = true;
    turn.repliesBeforeTurn = ledger->getLastReply();

    int kept = 0;

    for (int i = 0; i < listCount; ++i)
    {
        auto entry = list[(size_t) i];

        if (entry.lastReply <= taken)
            continue;

        entry.firstReply = jmax (entry.firstReply, taken + 1);
        entry.turn = false;
        list[(size_t) kept++] = entry;
    }

    for (int i = kept; i < listCount; ++i)
        list[(size_t) i] = {};

    std::move_backward (list.begin(), list.begin() + kept, list.begin() + kept + 1);
    list[0] = turn;
    listCount = kept + 1;
    full = false;
    pending = kept > 0;
}

template <typename Codes>
void HidCodeExchangeOf<Codes>::queue (const Code& code) noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    target = code;
    pending = true;
    turnWaiting = false; // the store changed after the turn: the store wins
}

template <typename Codes>
bool HidCodeExchangeOf<Codes>::isPending() const noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    return pending;
}

template <typename Codes>
void HidCodeExchangeOf<Codes>::resend() noexcept
{
    const std::lock_guard<std::mutex> guard (lock);

    // Whatever the unit shows now: an older reply it has not taken yet can
    // still put it back, and only the failed one carried the target after it.
    if (target != none)
        pending = true;
}

template <typename Codes>
typename HidCodeExchangeOf<Codes>::Code HidCodeExchangeOf<Codes>::carry (const Code& shown, int64 now) noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    pending = false;

    if (target == none)
        return none;

    const auto reply = ledger->replyForCarry();

    // Nothing known yet: the unit shows what the answered report showed until
    // it takes this reply.
    if (listCount == 0)
    {
        list[0] = {};
        list[0].code = shown;
        listCount = 1;
    }

    auto* last = &list[(size_t) listCount - 1];
    full = ! Codes::same (last->code, target) && listCount >= historySize;

    // Full: the reply repeats the last code listed, so nothing is added, and
    // the target goes once the unit has shown an entry.
    if (! full && ! Codes::same (last->code, target))
    {
        last = &list[(size_t) listCount++];
        *last = {};
        last->code = target;
        last->firstReply = reply;
    }

    last->lastReply = reply;
    last->reportsAtLast = reports;
    last->msAtLast = now;

    if (! full)
        lastTargetMs = now;

    return last->code;
}

template <typename Codes>
HidCodeExchangeResults::Echo HidCodeExchangeOf<Codes>::checkEcho (int64 now, int& remainingMs) noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    remainingMs = 0;

    if (isSettledLocked())
    {
        pending = false;
        return Echo::settled;
    }

    // Shown, with an older code of ours still on its way: nothing to send
    // unless that code comes, so look again.
    if (isShownLocked())
    {
        remainingMs = resendIntervalMs;
        return Echo::waiting;
    }

    const auto elapsed = now - lastTargetMs;

    if (elapsed < resendIntervalMs)
    {
        remainingMs = (int) jlimit<int64> (1, resendIntervalMs, resendIntervalMs - elapsed);
        return Echo::waiting;
    }

    pending = true;
    remainingMs = resendIntervalMs;
    return Echo::requeued;
}

template <typename Codes>
bool HidCodeExchangeOf<Codes>::takeReceived (Code& code) noexcept
{
    const std::lock_guard<std::mutex> guard (lock);

    if (! turnWaiting)
        return false;

    turnWaiting = false;
    code = received;
    return true;
}

template <typename Codes>
bool HidCodeExchangeOf<Codes>::isTurnWaiting() const noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    return turnWaiting;
}

template <typename Codes>
void HidCodeExchangeOf<Codes>::forgetUnit() noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    dropBefore (listCount);
    unitCode = none;
    reports = 0;
    pending = true;
    full = false;
}

template <typename Codes>
typename HidCodeExchangeOf<Codes>::Code HidCodeExchangeOf<Codes>::getUnitCode() const noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    return unitCode;
}

template <typename Codes>
typename HidCodeExchangeOf<Codes>::Code HidCodeExchangeOf<Codes>::getTarget() const noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    return target;
}

template <typename Codes>
typename HidCodeExchangeOf<Codes>::Code HidCodeExchangeOf<Codes>::getAwaited() const noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    return isSettledLocked() ? none : target;
}

template <typename Codes>
int HidCodeExchangeOf<Codes>::getNumListed() const noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    return listCount;
}

//==============================================================================
template <typename Codes>
bool HidCodeExchangeOf<Codes>::isShownLocked() const noexcept
{
    return listCount > 0 && Codes::same (unitCode, target) && Codes::same (list[(size_t) listCount - 1].code, target);
}

template <typename Codes>
bool HidCodeExchangeOf<Codes>::isSettledLocked() const noexcept
{
    if (target == none)
        return true;

    if (! isShownLocked())
        return false;

    // Any other code listed may still reach the unit and put it back.
    for (int i = 0; i < listCount - 1; ++i)
        if (! Codes::same (list[(size_t) i].code, target))
            return false;

    return true;
}

template <typename Codes>
void HidCodeExchangeOf<Codes>::retireLocked (int64 now) noexcept
{
    // Behind a turn: the codes of replies built before it was heard, which may
    // still reach the unit. Once the ledger knows a later one was taken, those
    // before it no longer come; once it knows a reply built after the turn was
    // taken, the turn itself is over. Elsewhere a control moves only on its own
    // codes: one knob turned onto a code of ours on its way would otherwise
    // move every control on.
    if (listCount > 1 && list[0].turn)
    {
        const auto taken = ledger->getTaken();

        for (int i = listCount - 1; i >= 1; --i)
        {
            const auto& entry = list[(size_t) i];

            if (entry.firstReply > taken)
                continue;

            if (entry.firstReply <= list[0].repliesBeforeTurn)
            {
                for (int j = i - 1; j >= 1; --j)
                    remove (j);
            }
            else
            {
                dropBefore (i);
            }

            break;
        }
    }

    // Past the bound a reply has been taken or lost: its code no longer comes.
    // The first entry is where the unit is; the last is the target's.
    for (int i = listCount - 2; i >= 1; --i)
    {
        const auto& entry = list[(size_t) i];

        if (reports - entry.reportsAtLast >= lateBoundReports && now - entry.msAtLast >= lateBoundMs)
            remove (i);
    }
}

template <typename Codes>
void HidCodeExchangeOf<Codes>::hint (int index) noexcept
{
    // What the code shown says about the replies taken: a turn says nothing;
    // otherwise the unit took a reply in one of the runs carrying the code
    // (the code it showed before any reply: one before the next run).
    if (list[(size_t) index].turn)
        return;

    ledger->beginControl();

    for (int i = index; i < listCount; ++i)
    {
        const auto& entry = list[(size_t) i];

        if (! Codes::same (entry.code, list[(size_t) index].code))
            continue;

        auto last = std::numeric_limits<int64>::max();

        if (i + 1 < listCount)
            last = list[(size_t) i + 1].firstReply - 1;

        if (entry.firstReply != HidReplyLedger::noReply)
            last = jmin (last, entry.lastReply);

        ledger->shows (entry.firstReply, last);
    }

    ledger->endControl();
}

template <typename Codes>
void HidCodeExchangeOf<Codes>::dropBefore (int index) noexcept
{
    if (index <= 0)
        return;

    std::move (list.begin() + index, list.begin() + listCount, list.begin());

    for (int i = listCount - index; i < listCount; ++i)
        list[(size_t) i] = {};

    listCount -= index;

    // Room again: the target waiting behind a full list goes out.
    if (full)
        pending = true;
}

template <typename Codes>
void HidCodeExchangeOf<Codes>::remove (int index) noexcept
{
    // The entry before takes over its replies: whatever they carried, the unit
    // showing that entry's code may have taken any of them (a turn says
    // nothing of replies anyway).
    if (auto& before = list[(size_t) index - 1]; ! before.turn)
        before.lastReply = jmax (before.lastReply, list[(size_t) index].lastReply);

    std::move (list.begin() + index + 1, list.begin() + listCount, list.begin() + index);
    list[(size_t) --listCount] = {};

    if (full)
        pending = true;
}

template <typename Codes>
int HidCodeExchangeOf<Codes>::find (const Code& code) const noexcept
{
    for (int i = 0; i < listCount; ++i)
        if (list[(size_t) i].code != none && Codes::same (code, list[(size_t) i].code))
            return i;

    return -1;
}

template class HidCodeExchangeOf<HidIntegerCodes>;
template class HidCodeExchangeOf<HidVarCodes>;

} // namespace juce
