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
    const bool ours = forgetCodesBefore (raw);
    unitCode.store (raw);

    if (expected != none && Codes::same (raw, expected))
    {
        awaited.compare_exchange_strong (expected, none);
        return Arrival::confirmed;
    }

    if (ours)
        return Arrival::ignored; // the unit has not caught up with our latest write yet

    // A turn on the unit: it wins over our write still on its way.
    received.store (raw);
    awaited.compare_exchange_strong (expected, none);
    outgoing.store (Codes::empty());
    return Arrival::received;
}

template <typename Codes>
bool HidCodeExchangeOf<Codes>::forgetCodesBefore (const Code& raw) noexcept
{
    const std::lock_guard<std::mutex> lock (historyLock);
    int oldest = 0;

    while (oldest < historyCount && ! Codes::same (raw, history[(size_t) oldest]))
        ++oldest;

    const int kept = historyCount - oldest;

    if (oldest > 0)
        std::move (history.begin() + oldest, history.begin() + historyCount, history.begin());

    for (int i = kept; i < historyCount; ++i)
        history[(size_t) i] = none;

    historyCount = kept;
    return kept > 0;
}

template <typename Codes>
void HidCodeExchangeOf<Codes>::startAwaiting (const Code& code, const Code& shown, int64 now) noexcept
{
    {
        const std::lock_guard<std::mutex> lock (historyLock);

        for (const auto* c : { &shown, &code })
        {
            if (*c == none)
                continue;

            if (historyCount == historySize)
            {
                std::move (history.begin() + 1, history.end(), history.begin());
                --historyCount;
            }

            history[(size_t) historyCount++] = *c;
        }
    }

    lastSent.store (code);
    sentAt.store (now);
    awaited.store (code);
}

template <typename Codes>
bool HidCodeExchangeOf<Codes>::take (Code& code, int64 now, const Code& shown) noexcept
{
    auto c = outgoing.exchange (Codes::empty());

    if (c == Codes::empty())
        return false;

    startAwaiting (c, shown, now);
    code = std::move (c);
    return true;
}

template <typename Codes>
typename HidCodeExchangeOf<Codes>::Code HidCodeExchangeOf<Codes>::takeOrRepeat (int64 now, const Code& shown) noexcept
{
    Code c;

    if (take (c, now, shown))
        return c;

    c = lastSent.load();
    startAwaiting (c, shown, now);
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
