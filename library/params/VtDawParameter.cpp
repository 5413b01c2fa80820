#include "library/params/VtDawParameter.h"
#include "library/processor/VtMessageThread.h"

namespace juce
{

VtDawParameter::VtDawParameter (VtParamsManager* s, int idx, const String& paramName,
                                NormalisableRange<double> r, float def, int versionHint)
    : AudioProcessorParameter (versionHint), store (s), index (idx), range (std::move (r)), name (paramName)
{
    defaultValue = realToNormalised (def);
    // The default as the store will hold it: a choice's default is its position.
    values.store (pack ({ defaultValue, (float) range.convertFrom0to1 (defaultValue) }));
    hostHolds.store (defaultValue);
}

VtDawParameter::~VtDawParameter()
{
    cancelPendingUpdate();
}

std::uint64_t VtDawParameter::pack (Pair p) noexcept
{
    std::uint32_t n, r;
    std::memcpy (&n, &p.normalised, sizeof (n));
    std::memcpy (&r, &p.real, sizeof (r));
    return ((std::uint64_t) r << 32) | n;
}

VtDawParameter::Pair VtDawParameter::unpack (std::uint64_t word) noexcept
{
    const auto n = (std::uint32_t) (word & ~(hostMark | claimMark)), r = (std::uint32_t) (word >> 32);
    Pair p;
    std::memcpy (&p.normalised, &n, sizeof (n));
    std::memcpy (&p.real, &r, sizeof (r));
    return p;
}

float VtDawParameter::realToNormalised (double real) const
{
    if (! std::isfinite (real))
        real = range.start;

    const auto snapped = jlimit (range.start, range.end, range.snapToLegalValue (real));
    return jlimit (0.0f, 1.0f, (float) range.convertTo0to1 (snapped));
}

float VtDawParameter::hostValueToReal (float normalised) const
{
    return (float) range.convertFrom0to1 (jlimit (0.0, 1.0, (double) normalised));
}

void VtDawParameter::setValue (float newValue)
{
    // Host values are outside input: a non-finite one changes nothing.
    if (! std::isfinite (newValue))
        return;

    newValue = jlimit (0.0f, 1.0f, newValue);
    const auto real = hostValueToReal (newValue);

    if (store != nullptr)
        store->hostWrote (*this, newValue, real);
    else
        publishHostValue (newValue, real);
}

void VtDawParameter::takeHostWriteForDelivery (float newValue, float real) noexcept
{
    hostHolds.store (newValue);
    const Pair written { newValue, real };
    auto old = values.load();

    do
    {
        // The value already held is no write: the store keeps its own real value
        // (which may lie between two host steps).
        if (unpack (old).normalised == newValue)
            return;
    } while (! values.compare_exchange_weak (old, pack (written)));

    hostWrites.fetch_add (1);

    // Off the message thread nothing here may lock or allocate: the store's
    // poller picks the write up. On the message thread deliver promptly.
    if (VtMessageThread::isCurrent())
        triggerAsyncUpdate();
}

void VtDawParameter::deliverPendingHostWrite()
{
    const auto count = hostWrites.load();

    if (count == deliveredWrites.load())
        return;

    // Marked before telling: a write landing meanwhile stays pending and is
    // told again. Nothing is written here, so a restore or an edit that came
    // after the host's write keeps its value; the listeners hear whatever the
    // word holds now.
    deliveredWrites.store (count);

    if (store != nullptr)
        store->announceAutomatableValue (this, index);
}

void VtDawParameter::takeStoreValue (float realValue) noexcept
{
    if (! std::isfinite (realValue))
        return;

    // Newer than any host write not yet told: the listeners hear this value
    // instead. A host write racing with this either lands before (and is
    // replaced) or after (and stays pending, to be told).
    deliveredWrites.store (hostWrites.load());

    values.store (pack ({ realToNormalised (realValue), realValue }));
}

void VtDawParameter::automatableParamChanged (int, float realValue)
{
    tellHost (realValue);
}

bool VtDawParameter::holds (float held, float value, float realValue) const noexcept
{
    // A host value between two steps stands for the value the store snapped
    // it to: the host holds that one already.
    return held == value || hostValueToReal (held) == realValue;
}

void VtDawParameter::claimHostTell (float realValue) noexcept
{
    tellOwed.store (false);

    if (! std::isfinite (realValue))
        return;

    const auto value = realToNormalised (realValue);

    if (holds (hostHolds.load(), value, realValue) || (values.load() & hostMark) != 0)
        return;

    hostHolds.store (value);
    tellOwed.store (true);
}

void VtDawParameter::tellHost (float realValue)
{
    if (! std::isfinite (realValue))
        return;

    const auto value = realToNormalised (realValue);

    if (tellsClaimed)
    {
        // Claimed in the store's order just before this telling.
        if (tellOwed.exchange (false))
            hostFacing().sendValueChangedMessageToListeners (value);
        return;
    }

    auto held = hostHolds.load();

    if (holds (held, value, realValue))
        return;

    // A host write or restore that came meanwhile is newer than the value told here.
    if (! hostHolds.compare_exchange_strong (held, value))
        return;

    // Handed over without a lock: the host may call back.
    hostFacing().sendValueChangedMessageToListeners (value);
}

void VtDawParameter::automatableParamGesture (int, bool starting)
{
    auto& host = hostFacing();

    if (host.getParameterIndex() < 0)
        return; // not handed to a host yet: nobody to tell

    if (starting)
        host.beginChangeGesture();
    else
        host.endChangeGesture();
}

void VtDawParameter::setMetaParameter (bool shouldBeMeta)
{
    if (! addedToProcessor)
        isMeta = shouldBeMeta;
}

String VtDawParameter::getText (float normalised, int maximumLength) const
{
    if (valueToText)
        return valueToText (normalised, maximumLength);

    const auto real = range.snapToLegalValue (hostValueToReal (std::isfinite (normalised) ? normalised : 0.0f));
    return String ((float) real, decimals, false);
}

float VtDawParameter::getValueForText (const String& text) const
{
    auto t = text;

    if (label.isNotEmpty() && t.endsWith (label))
        t = t.dropLastCharacters (label.length());

    while (t.startsWithChar ('+'))
        t = t.substring (1);

    auto parsed = t.retainCharacters ("0123456789.,-").replaceCharacter (',', '.').getDoubleValue();

    if (std::isnan (parsed))
        parsed = 0.0;

    // Typed text is outside input: clamp before converting.
    parsed = jlimit (range.start, range.end, (double) (float) parsed);
    return jlimit (0.0f, 1.0f, (float) range.convertTo0to1 (parsed));
}

} // namespace juce
