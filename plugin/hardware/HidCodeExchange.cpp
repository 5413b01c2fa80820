#include "plugin/hardware/HidCodeExchange.h"

namespace juce
{

template <typename Codes>
HidCodeExchangeResults::Arrival HidCodeExchangeOf<Codes>::arrive (const Code& raw, int64 now) noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    ++reports;

    // The first reply carrying a code, once older than the window, has been
    // taken: the unit can no longer show what came before it.
    for (int i = listCount - 1; i >= 1; --i)
    {
        if (! isWithinWindow (list[(size_t) i].reportsAtWrite, list[(size_t) i].msAtWrite, now))
        {
            dropBefore (i);
            break;
        }
    }

    const bool changed = ! Codes::same (raw, unitCode);
    unitCode = raw;

    // Not dropped on sight: the user may have turned to it, and a reply
    // carrying an older code may still come.
    if (find (raw) >= 0)
    {
        if (! changed)
            return Arrival::unchanged;

        return isSettledLocked() ? Arrival::confirmed : Arrival::ignored;
    }

    return heardLocked (raw, now);
}

template <typename Codes>
HidCodeExchangeResults::Arrival HidCodeExchangeOf<Codes>::adopt (const Code& raw, int64 now) noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    ++reports;
    unitCode = raw;
    return heardLocked (raw, now);
}

template <typename Codes>
HidCodeExchangeResults::Arrival HidCodeExchangeOf<Codes>::heardLocked (const Code& raw, int64 now) noexcept
{
    // A turn. The unit shows it now and may still take our writes in flight,
    // so those stay expected after it, and the turn goes out once more after
    // them.
    target = raw;
    received = raw;
    turnWaiting = true;

    // The code shown before stays expected only while a reply carrying it can
    // still be on its way.
    const bool firstInFlight = listCount > 0 && isWithinWindow (list[0].reportsAtLastWrite, list[0].msAtLastWrite, now);

    if (! firstInFlight)
        dropBefore (jmin (1, listCount));

    if (listCount == historySize)
        dropBefore (1);

    std::move_backward (list.begin(), list.begin() + listCount, list.begin() + listCount + 1);
    ++listCount;
    list[0] = shownByUnit (raw, now);
    pending = listCount > 1;
    return Arrival::received;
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
typename HidCodeExchangeOf<Codes>::Code HidCodeExchangeOf<Codes>::carry (const Code& shown, int64 now) noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    pending = false;
    lastCarryMs = now;

    if (target == none)
        return none;

    // Nothing known yet: the unit shows what the answered report showed until
    // it takes this reply.
    if (listCount == 0)
        list[(size_t) listCount++] = shownByUnit (shown, now);

    if (auto& last = list[(size_t) listCount - 1]; Codes::same (last.code, target))
    {
        last.reportsAtLastWrite = reports;
        last.msAtLastWrite = now;
    }
    else
    {
        append (target, now);
    }

    return target;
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

    const auto elapsed = now - lastCarryMs;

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

//==============================================================================
template <typename Codes>
bool HidCodeExchangeOf<Codes>::isSettledLocked() const noexcept
{
    return target == none || (listCount > 0 && Codes::same (unitCode, target) && Codes::same (list[(size_t) listCount - 1].code, target));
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
}

template <typename Codes>
void HidCodeExchangeOf<Codes>::append (const Code& code, int64 now) noexcept
{
    if (listCount == historySize)
        dropBefore (1);

    list[(size_t) listCount++] = { code, reports, now, reports, now };
}

template <typename Codes>
typename HidCodeExchangeOf<Codes>::Shown HidCodeExchangeOf<Codes>::shownByUnit (const Code& code, int64 now) const noexcept
{
    // No reply of ours carries it: its window has passed already.
    const auto reportsBefore = reports - lateReports, msBefore = now - lateMs;
    return { code, reportsBefore, msBefore, reportsBefore, msBefore };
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
