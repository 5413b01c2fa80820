/*
 * Builds the parts a button needs: one socket, one push area, the caption and the lamp. A socket
 * click flips the push area's toggle state, so both ways of clicking end in innerButtonClicked().
 */
#include "plugin/editor/KVQq_RealButton.h"
#include "plugin/shared/UiLook.h"

using namespace juce;

namespace
{
const Colour captionText { UiPalette::lightGrey() };
const uint32 lampColour = 0xffe01515u;
}

KVQq_RealButton::KVQq_RealButton (const int64& pushAreas, const int64& positions)
    : KVQq_Button (pushAreas, positions)
{
    clickMode = toggleMode;

    // The socket gets index 0 only as the start of a row; a button with a single position gives it
    // -1.
    auto* socket = diodes.add (new ButtonDarkDiode (positionCount > 1 ? 0 : -1));
    addAndMakeVisible (socket);

    auto* pushArea = innerButtons.add (new KVQq_ToggleButton (*this));
    addAndMakeVisible (pushArea);
    pushArea->onClick = [this] {
        lastPressedButton = 0;
        innerButtonClicked (innerButtons[0]);
    };

    socket->onClick = [this] (ButtonDarkDiode::OnClickMode) {
        innerButtons[0]->setToggleState (! innerButtons[0]->getToggleState(), sendNotificationSync);
    };

    caption.setColour (Label::textColourId, captionText);
    caption.setJustificationType (Justification::centred);

    lamp = std::make_unique<ButtonLightDiode>();
    lamp->setDiodeColour (Colour (lampColour));
    lamp->setInterceptsMouseClicks (false, false);
    // Added hidden, and deaf to the mouse so that clicks reach what lies under it.
    addChildComponent (*lamp);
    lamp->setAlwaysOnTop (true);
}
