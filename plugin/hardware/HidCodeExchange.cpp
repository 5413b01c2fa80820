#include "plugin/hardware/HidCodeExchange.h"

namespace juce
{

HidCodeExchange::Arrival HidCodeExchange::arrive (Code raw) noexcept
{
    if (raw == unitCode.load())
        return Arrival::unchanged;

    const auto expected = awaited.load();

    if (expected == none)
    {
        unitCode.store (raw);
        received.store (raw);
        return Arrival::received;
    }

    if (raw != expected)
        return Arrival::ignored; // the unit has not caught up with our write yet

    unitCode.store (raw);
    auto e = expected;
    awaited.compare_exchange_strong (e, none);
    return Arrival::confirmed;
}

bool HidCodeExchange::take (Code& code, int64 now) noexcept
{
    const auto c = outgoing.exchange (emptySlot);

    if (c == emptySlot)
        return false;

    code = c;
    lastSent.store (c);
    sentAt.store (now);
    awaited.store (c);
    return true;
}

HidCodeExchange::Code HidCodeExchange::takeOrRepeat (int64 now) noexcept
{
    Code c;

    if (take (c, now))
        return c;

    c = lastSent.load();
    sentAt.store (now);
    awaited.store (c);
    return c;
}

HidCodeExchange::Echo HidCodeExchange::checkEcho (int64 now, int& remainingMs) noexcept
{
    const auto expected = awaited.load();
    remainingMs = 0;

    if (expected == none || expected == unitCode.load())
    {
        auto e = expected;
        awaited.compare_exchange_strong (e, none);

        // Drop only our own re-queue: a newer value the store made pending stays.
        auto mine = expected;
        if (expected != none)
            outgoing.compare_exchange_strong (mine, emptySlot);

        return Echo::settled;
    }

    const auto elapsed = now - sentAt.load();

    if (elapsed < resendIntervalMs)
    {
        remainingMs = (int) jlimit<int64> (1, resendIntervalMs, resendIntervalMs - elapsed);
        return Echo::waiting;
    }

    auto empty = emptySlot;
    outgoing.compare_exchange_strong (empty, expected);
    remainingMs = resendIntervalMs;
    return Echo::requeued;
}

} // namespace juce
