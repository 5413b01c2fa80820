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
    hostHolds.store (heldWord (defaultValue));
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

std::uint64_t VtDawParameter::heldWord (float normalised, std::uint32_t claim) noexcept
{
    std::uint32_t n;
    std::memcpy (&n, &normalised, sizeof (n));
    return ((std::uint64_t) claim << 32) | n;
}

float VtDawParameter::heldValue (std::uint64_t held) noexcept
{
    const auto n = (std::uint32_t) held;
    float f;
    std::memcpy (&f, &n, sizeof (f));
    return f;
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
    hostHolds.store (heldWord (newValue));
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

VtDawParameter::HostTell VtDawParameter::claimHostTell (float realValue, bool whateverItHolds, bool hostWritePending) noexcept
{
    if (! std::isfinite (realValue))
        return {};

    HostTell claim;
    claim.normalised = realToNormalised (realValue);
    claim.real = realValue;
    claim.word = values.load() & ~claimMark;
    claim.heldBefore = hostHolds.load();

    if (whateverItHolds ? hostWritePending
                        : holds (heldValue (claim.heldBefore), claim.normalised, realValue) || (claim.word & hostMark) != 0)
        return {};

    // Numbered, so that any host call that sets what the host holds after
    // this (even to the same value) is seen as the value is told.
    if (++claims == 0)
        ++claims;
    claim.held = heldWord (claim.normalised, claims);
    hostHolds.store (claim.held);
    claim.owed = true;
    return claim;
}

VtDawParameter::HostTold VtDawParameter::tellHostClaimed (const HostTell& claim, bool hostCallsApplied)
{
    if (! claim.owed)
        return HostTold::nothing;

    // The look: a host call that returned before it (a write, which stands in
    // the word, applied or not; a restore, which sets what the host holds and
    // the word; a switch, applied or waiting) is newer than the claim. Then
    // the host is told nothing now, and holds what it held, unless a call of
    // its own has set that since.
    if (! hostCallsApplied || (values.load() & ~claimMark) != claim.word || hostHolds.load() != claim.held)
    {
        auto held = claim.held;
        hostHolds.compare_exchange_strong (held, claim.heldBefore);
        return HostTold::lookAgain;
    }

    // Handed over without a lock: the host may call back.
    hostFacing().sendValueChangedMessageToListeners (claim.normalised);

    // A write or restore of the host's that came while it was told, of
    // another value: the host may hold either, whichever it took last.
    const auto word = values.load() & ~claimMark;
    const auto held = hostHolds.load();
    const bool wroteAnother = word != claim.word && (word & hostMark) != 0 && ! holds (unpack (word).normalised, claim.normalised, claim.real);
    const bool heldAnother = held != claim.held && ! holds (heldValue (held), claim.normalised, claim.real);
    return wroteAnother || heldAnother ? HostTold::raced : HostTold::told;
}

void VtDawParameter::tellHost (float realValue)
{
    if (! std::isfinite (realValue) || tellsClaimed)
        return; // a store that claims its tellings tells the host itself

    const auto value = realToNormalised (realValue);
    auto held = hostHolds.load();

    if (holds (heldValue (held), value, realValue))
        return;

    // A host write or restore that came meanwhile is newer than the value told here.
    if (! hostHolds.compare_exchange_strong (held, heldWord (value)))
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
