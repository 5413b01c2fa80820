#include "library/params/VtDawParameter.h"

namespace juce
{

// MessageManager::existsAndIsCurrentThread() takes a mutex, which a host's
// audio thread must never do. The message thread's id only changes while a
// process sets itself up, so reading it bare is enough here.
static bool isMessageThreadWithoutLocking() noexcept
{
    auto* mm = MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->getCurrentMessageThread() == Thread::getCurrentThreadId();
}

VtDawParameter::VtDawParameter (VtParamsManager* s, int idx, const String& paramName,
                                NormalisableRange<double> r, float def, int versionHint)
    : AudioProcessorParameter (versionHint), store (s), index (idx), range (std::move (r)), name (paramName)
{
    defaultValue = realToNormalised (def);
    value.store (defaultValue);
}

VtDawParameter::~VtDawParameter()
{
    cancelPendingUpdate();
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

    if (value.exchange (newValue) == newValue)
        return;

    hostWritePending.store (true);

    // Off the message thread nothing here may lock or allocate: the store's
    // poller picks the flag up. On the message thread deliver promptly.
    if (isMessageThreadWithoutLocking())
        triggerAsyncUpdate();
}

void VtDawParameter::deliverPendingHostWrite()
{
    if (! hostWritePending.exchange (false))
        return;

    if (store != nullptr)
        store->setAutomatableValue (this, index, hostValueToReal (value.load()));
}

void VtDawParameter::automatableParamChanged (int, float realValue)
{
    if (! std::isfinite (realValue))
        return;

    const auto normalised = realToNormalised (realValue);
    hostWritePending.store (false); // the store's value is newer than any undelivered host write
    value.store (normalised);
    sendValueChangedMessageToListeners (normalised);
}

void VtDawParameter::automatableParamGesture (int, bool starting)
{
    if (getParameterIndex() < 0)
        return; // not handed to a host yet: nobody to tell

    if (starting)
        beginChangeGesture();
    else
        endChangeGesture();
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
