/*
 * Maps a three-position switch onto two stored parameters: position 0 is off, while 1 and 2 are on
 * with the slope at 0 or 1. positionFromStore reads the pair, writePosition sends back what
 * differs, and a change to either parameter triggers a refresh.
 */
#include "plugin/editor/DSP_SlopeSwitch.h"

using namespace juce;

DSP_SlopeSwitch::DSP_SlopeSwitch (const int64& pushAreas, const int64& positions)
    : KVQq_PositionSwitch (pushAreas, positions)
{
}

DSP_SlopeSwitch::~DSP_SlopeSwitch()
{
    if (manager != nullptr && slopeIndex >= 0)
        manager->removeAutomatableListener (this, slopeIndex);
}

void DSP_SlopeSwitch::attach (VtParamsManager* newManager, const int& engageIndex, const int& newSlopeIndex)
{
    // Set before the base class attaches, so a position read during that call would use the new
    // index.
    slopeIndex = newSlopeIndex;
    KVQq_Button::attach (newManager, engageIndex);
    if (manager != nullptr && slopeIndex >= 0)
        manager->addAutomatableListener (this, slopeIndex, false);
}

void DSP_SlopeSwitch::automatableParamChanged (int index, float)
{
    if (index == parameterIndex || index == slopeIndex)
        refresh.refreshNowOrLater();
}

int DSP_SlopeSwitch::positionFromStore() const
{
    if (! (isValidIndex (parameterIndex) && storeValue (parameterIndex) > 0.5f))
        return 0;
    return isValidIndex (slopeIndex) && storeValue (slopeIndex) > 0.5f ? 2 : 1;
}

void DSP_SlopeSwitch::writePosition()
{
    if (manager == nullptr)
        return;

    const int p = getPosition();
    std::vector<VtOpenGestures::Write> writes;
    const auto writeIfDifferent = [&] (int index, float target) {
        if (isValidIndex (index) && storeValue (index) != target)
            writes.push_back ({ index, target });
    };

    // With the filter off and slope 1 stored, choosing position 1 writes both parameters, while
    // position 2 writes only the engage.
    writeIfDifferent (parameterIndex, p == 0 ? 0.0f : 1.0f);
    if (p != 0)
        writeIfDifferent (slopeIndex, p == 2 ? 1.0f : 0.0f);

    if (! writes.empty())
        writeAsOneEdit (writes);
}
