#include "plugin/hardware/HidCodeExchange.h"

namespace juce
{

// "none" and "empty" are told apart by identity; codes the unit and the store
// produce are compared with Codes::same.

template <typename Codes>
HidCodeExchangeResults::Arrival HidCodeExchangeOf<Codes>::arrive (const Code& raw) noexcept
{
    if (Codes::same (raw, unitCode.load()))
        return Arrival::unchanged;

    auto expected = awaited.load();

    if (expected == none)
    {
        unitCode.store (raw);
        received.store (raw);
        return Arrival::received;
    }

    if (! Codes::same (raw, expected))
        return Arrival::ignored; // the unit has not caught up with our write yet

    unitCode.store (raw);
    awaited.compare_exchange_strong (expected, none);
    return Arrival::confirmed;
}

template <typename Codes>
bool HidCodeExchangeOf<Codes>::take (Code& code, int64 now) noexcept
{
    auto c = outgoing.exchange (Codes::empty());

    if (c == Codes::empty())
        return false;

    lastSent.store (c);
    sentAt.store (now);
    awaited.store (c);
    code = std::move (c);
    return true;
}

template <typename Codes>
typename HidCodeExchangeOf<Codes>::Code HidCodeExchangeOf<Codes>::takeOrRepeat (int64 now) noexcept
{
    Code c;

    if (take (c, now))
        return c;

    c = lastSent.load();
    sentAt.store (now);
    awaited.store (c);
    return c;
}

template <typename Codes>
HidCodeExchangeResults::Echo HidCodeExchangeOf<Codes>::checkEcho (int64 now, int& remainingMs) noexcept
{
    const auto expected = awaited.load();
    remainingMs = 0;

    if (expected == none || Codes::same (expected, unitCode.load()))
    {
        auto e = expected;
        awaited.compare_exchange_strong (e, none);

        // Drop only our own re-queue: a newer value the store made pending stays.
        auto mine = expected;
        if (expected != none)
            outgoing.compare_exchange_strong (mine, Codes::empty());

        return Echo::settled;
    }

    const auto elapsed = now - sentAt.load();

    if (elapsed < resendIntervalMs)
    {
        remainingMs = (int) jlimit<int64> (1, resendIntervalMs, resendIntervalMs - elapsed);
        return Echo::waiting;
    }

    auto empty = Codes::empty();
    outgoing.compare_exchange_strong (empty, expected);
    remainingMs = resendIntervalMs;
    return Echo::requeued;
}

template class HidCodeExchangeOf<HidIntegerCodes>;
template class HidCodeExchangeOf<HidVarCodes>;

} // namespace juce
