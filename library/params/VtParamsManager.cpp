/*
 * Keeps parameter values in two indexed lists and tells listeners when they change. A set writes
 * the value first and then walks the listeners; a host write is handed to its parameter, raises
 * one flag for the whole store and is told later, when the watch has that flag collected. Gestures
 * are counted per index, so only the outermost begin and end are heard. An index is the order of
 * adding, so parameters must be added in a fixed order.
 */
#include "library/params/VtParamsManager.h"
#include "library/params/VtDawParameter232P.h"

namespace juce
{

// The parameter that holds a host parameter's value and its host writes.
static VtDawParameter* valueHolderOf (AudioProcessorParameter* hostParameter)
{
    // This type wraps a VtDawParameter without being one, so the cast below would give null for
    // it.
    if (auto* withId = dynamic_cast<VtDawParameter232P*> (hostParameter))
        return &withId->getValueHolder();

    return dynamic_cast<VtDawParameter*> (hostParameter);
}

VtParamsManager::AutomatableParameter::AutomatableParameter (VtParamsManager& manager, int idx,
                                                             AudioProcessorParameter* hostParam, float initialValue)
    : hostParameter (hostParam), store (manager), index (idx), value (initialValue)
{
}

void VtParamsManager::AutomatableParameter::timerCallback()
{
    // A JUCE timer repeats until stopped; without this, later ticks would go on ending gestures.
    stopTimer();
    timedGesture = false;
    store.endGesture (nullptr, index);
}

//==============================================================================
VtParamsManager::VtParamsManager (AudioProcessor* ownerProcessor) : owner (ownerProcessor) {}

VtParamsManager::~VtParamsManager()
{
    // The watch's callbacks use this store, so it goes before the records. Its destructor takes
    // the watch lock and thus waits out a look in progress.
    stopWatchingHostWrites();
    nonAutomatable.clear();
    automatable.clear();
}

void VtParamsManager::addAutomatableParameter (AudioProcessorParameter* hostParameter)
{
    // No record is made, so the next parameter added takes this index.
    if (hostParameter == nullptr)
        return;

    auto* daw = valueHolderOf (hostParameter);
    const float initial = daw != nullptr ? daw->getRealValue() : 0.0f;

    // The size is read before the record joins the list: the first gets index 0, the second 1.
    auto* record = automatable.add (new AutomatableParameter (*this, automatable.size(), hostParameter, initial));

    if (auto* asListener = dynamic_cast<AutomatableParamListener*> (hostParameter))
        record->listeners.add (asListener);

    if (daw != nullptr)
    {
        record->mirror = daw;
        dawParameters.add (daw);

        // Made with the first parameter that can hold host writes and shared by the later ones; a
        // store with none has no watch.
        if (hostWriteWatch == nullptr)
            hostWriteWatch = std::make_unique<VtHostWriteWatch::Watch> ([this] { return hasPendingHostWrites(); },
                                                                        [this] { deliverPendingHostWrites(); });
    }
}

void VtParamsManager::deliverPendingHostWrites()
{
    // Cleared before the parameters are read: a write landing meanwhile raises it again.
    hostWritesToTell.store (false);

    for (auto* p : dawParameters)
        p->deliverPendingHostWrite();
}

void VtParamsManager::hostWrote (VtDawParameter& parameter, float normalised, float realValue) noexcept
{
    // Value first, flag second: the other way round, a delivery in between could clear the flag,
    // find nothing, and leave this write untold until the next one.
    parameter.takeHostWriteForDelivery (normalised, realValue);
    hostWritesToTell.store (true);
}

void VtParamsManager::addNonAutomatableParameter (const var& initialValue)
{
    nonAutomatable.add (new NonAutomatableParameter (initialValue));
}

AudioProcessorParameter* VtParamsManager::getHostParameter (int index) const
{
    auto* r = automatable[index];
    return r != nullptr ? r->hostParameter : nullptr;
}

float VtParamsManager::getAutomatableValue (int index) const
{
    auto* r = automatable[index];
    if (r == nullptr)
        return 0.0f;

    return r->mirror != nullptr ? r->mirror->getRealValue() : r->value.load();
}

var VtParamsManager::getNonAutomatableValue (int index) const
{
    auto* r = nonAutomatable[index];
    if (r == nullptr)
        return var (-1);

    // The returned copy is made before the guard is released.
    const VtSpinFlag::Scoped guard (valueGuard);
    return r->value;
}

int VtParamsManager::getGestureCount (int index) const
{
    auto* r = automatable[index];
    return r != nullptr ? r->gestureCount : 0;
}

void VtParamsManager::addAutomatableListener (AutomatableParamListener* l, int index, bool silent)
{
    auto* r = automatable[index];
    jassert (l != nullptr);
    if (r == nullptr || l == nullptr)
        return;

    // A listener already in the list is not added twice, but is still called below unless silent.
    r->listeners.add (l);

    // A null source matches no listener, so the default handler does not take this for the
    // listener's own change.
    if (! silent)
        l->automatableParamChangedBy (nullptr, index, getAutomatableValue (index));
}

void VtParamsManager::removeAutomatableListener (AutomatableParamListener* l, int index)
{
    if (auto* r = automatable[index])
        r->listeners.remove (l);
}

void VtParamsManager::addNonAutomatableListener (NonAutomatableParamListener* l, int index, bool silent)
{
    auto* r = nonAutomatable[index];
    jassert (l != nullptr);
    if (r == nullptr || l == nullptr)
        return;

    r->listeners.add (l);

    if (! silent)
    {
        // The guard is released once the copy is made, so the listener may itself read or set
        // values.
        const auto copy = getNonAutomatableValue (index);
        l->nonAutomatableParamChanged (index, copy);
    }
}

void VtParamsManager::removeNonAutomatableListener (NonAutomatableParamListener* l, int index)
{
    if (auto* r = nonAutomatable[index])
        r->listeners.remove (l);
}

void VtParamsManager::writeValue (AutomatableParameter& r, float value)
{
    // With a mirror, the record's own atomic keeps its initial value and is not read.
    if (r.mirror != nullptr)
    {
        r.mirror->takeStoreValue (value);
    }
    else
    {
        r.value.store (value);
    }
}

void VtParamsManager::tell (int index, AutomatableParamListener* source, float value)
{
    // Nothing is held while the listeners run: they call out (the host).
    if (auto* r = automatable[index])
        r->listeners.call ([&] (AutomatableParamListener* l) { l->automatableParamChangedBy (source, index, value); });
}

void VtParamsManager::setAutomatableValue (AutomatableParamListener* source, int index, float value)
{
    if (auto* r = automatable[index])
    {
        // Written before telling, so a listener that asks the store does not get the value from
        // before this change.
        writeValue (*r, value);
        tell (index, source, value);
    }
}

void VtParamsManager::announceAutomatableValue (AutomatableParamListener* source, int index)
{
    if (automatable[index] != nullptr)
        tell (index, source, getAutomatableValue (index));
}

void VtParamsManager::setAutomatableValueQuietly (int index, float value)
{
    if (auto* r = automatable[index])
        writeValue (*r, value);
}

void VtParamsManager::beginGesture (AutomatableParamListener* source, int index)
{
    auto* r = automatable[index];
    if (r == nullptr)
        return;

    // Two begins and two ends count 1, 2, 1, 0: listeners hear the first begin and the last end,
    // each with the source of that call.
    if (r->gestureCount++ == 0)
        r->listeners.call ([&] (AutomatableParamListener* l) { l->automatableParamGestureBy (source, index, true); });
}

void VtParamsManager::endGesture (AutomatableParamListener* source, int index)
{
    auto* r = automatable[index];

    // A stray end with no gesture open is dropped, so it cannot swallow the next gesture.
    if (r == nullptr || r->gestureCount <= 0)
        return;

    if (--r->gestureCount == 0)
        r->listeners.call ([&] (AutomatableParamListener* l) { l->automatableParamGestureBy (source, index, false); });
}

void VtParamsManager::setNonAutomatableValue (NonAutomatableParamListener* source, int index, var value)
{
    auto* r = nonAutomatable[index];
    if (r == nullptr)
        return;

    {
        // Swap under the flag; the old value dies outside it.
        const VtSpinFlag::Scoped guard (valueGuard);
        std::swap (r->value, value);
    }

    r->listeners.call ([&] (NonAutomatableParamListener* l) {
        if (l == source)
            return;

        // Copied afresh for each listener: if the first one sets 2 while 1 is being told, the
        // second hears 2 from both walks, not a stale 1.
        const auto copy = getNonAutomatableValue (index);
        l->nonAutomatableParamChanged (index, copy);
    });
}

bool VtParamsManager::setNonAutomatableValueQuietly (int index, var value)
{
    auto* r = nonAutomatable[index];
    if (r == nullptr)
        return false;

    // Covers the comparison and the swap together. The old value ends up in the parameter, which
    // outlives the guard, so it is freed outside the flag.
    const VtSpinFlag::Scoped guard (valueGuard);
    if (r->value == value)
        return false;

    std::swap (r->value, value);
    return true;
}

void VtParamsManager::announceNonAutomatableValue (int index)
{
    // There is no source to skip here, and the value is read again for each listener.
    if (auto* r = nonAutomatable[index])
        r->listeners.call ([&] (NonAutomatableParamListener* l) { l->nonAutomatableParamChanged (index, getNonAutomatableValue (index)); });
}

} // namespace juce
