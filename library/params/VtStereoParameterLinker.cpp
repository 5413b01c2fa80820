/*
 * Forwards a user's change or gesture on one side to the other through text messages, which
 * actionListenerCallback applies to the store. The link flag is tested both on sending and on
 * arrival, so a message still queued when the link goes off is dropped. The switch itself is
 * tracked through the same change callback as the two sides.
 */
#include "library/params/VtStereoParameterLinker.h"
#include "library/params/HwParameter.h"
#include "library/params/VtDawParameter.h"

namespace juce
{

VtStereoParameterLinker::VtStereoParameterLinker (VtParamsManager& store, int link, int left, int right)
    : manager (&store), linkIndex (link), leftIndex (left), rightIndex (right)
{
    // On only when the value rounds to exactly 1: 0.6 counts as on, 0.4 does not.
    linked = roundToInt (store.getAutomatableValue (linkIndex)) == 1;

    store.addAutomatableListener (this, linkIndex, true);
    store.addAutomatableListener (this, leftIndex, true);
    store.addAutomatableListener (this, rightIndex, true);
}

VtStereoParameterLinker::~VtStereoParameterLinker()
{
    manager->removeAutomatableListener (this, leftIndex);
    manager->removeAutomatableListener (this, rightIndex);
    manager->removeAutomatableListener (this, linkIndex);
}

int VtStereoParameterLinker::partnerOf (int index) const noexcept
{
    return index == leftIndex ? rightIndex : (index == rightIndex ? leftIndex : -1);
}

// Only the user's own changes cross over: the host and the unit set each side
// themselves, and the linker's own changes would bounce.
bool VtStereoParameterLinker::isMirrored (AutomatableParamListener* source) const
{
    // A null source fails both casts and so counts as a user change.
    return linked.load() && source != this && dynamic_cast<VtDawParameter*> (source) == nullptr && dynamic_cast<HwParameter*> (source) == nullptr;
}

void VtStereoParameterLinker::automatableParamChangedBy (AutomatableParamListener* source, int index, float value)
{
    if (index == linkIndex)
    {
        linked = roundToInt (value) == 1;
        return;
    }

    const auto partner = partnerOf (index);

    // With left 4 and right 5, setting index 4 to 0.25 sends "1|5|0.25".
    if (partner >= 0 && isMirrored (source))
        sendActionMessage ("1|" + String (partner) + "|" + String ((double) value));
}

void VtStereoParameterLinker::automatableParamGestureBy (AutomatableParamListener* source, int index, bool starting)
{
    const auto partner = partnerOf (index);

    // The trailing 0 is a filler: the receiver drops messages with fewer than three tokens.
    if (partner >= 0 && index != linkIndex && isMirrored (source))
        sendActionMessage (String (starting ? "2|" : "3|") + String (partner) + "|0");
}

void VtStereoParameterLinker::actionListenerCallback (const String& message)
{
    if (! linked.load())
        return;

    StringArray tokens;
    tokens.addTokens (message, "|", "\"");

    if (tokens.size() < 3)
        return;

    const auto operation = tokens[0].getIntValue();
    const auto index = tokens[1].getIntValue();

    switch (operation)
    {
        case setValue: manager->setAutomatableValue (this, index, (float) tokens[2].getDoubleValue()); break;
        case beginGesture: manager->beginGesture (this, index); break;
        case endGesture: manager->endGesture (this, index); break;
        default: break;
    }
}

} // namespace juce
