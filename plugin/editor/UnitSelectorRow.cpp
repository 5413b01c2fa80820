/*
 * Decides what a row offers for a unit and draws it, with the text on the left and the button on
 * the right. Kind::of() reduces status and owner to three flags, which the constructor applies
 * once, so an existing row does not follow later changes.
 */
#include "plugin/editor/UnitSelectorRow.h"

#include "plugin/shared/UiLook.h"

using Info = KVQqHidManager::ConnectionInfo;

UnitSelectorRow::Kind UnitSelectorRow::Kind::of (const Info& info, const juce::HidDevice::Listener* ownBridge)
{
    // A unit whose serial is not known yet cannot be asked for by serial.
    const bool known = info.serialNumber >= 0;

    switch (info.status)
    {
        case Info::connected:
        {
            // A connected unit with another owner gives { true, false, false }, a row without a
            // usable button. The null check keeps a unit with a null owner from counting as ours
            // when this processor holds no link.
            const bool ours = ownBridge != nullptr && info.owner == ownBridge;
            return { true, ours, ours };
        }
        // Serial 0 counts as known; with -1 an idle unit gets no button.
        case Info::idle: return { false, known, false };
        default: return { false, false, false };
    }
}

UnitSelectorRow::UnitSelectorRow (juce::int64 unitSerial, Kind kind, std::function<void()> onButtonClicked)
    : juce::PopupMenu::CustomComponent (false),
      serial (unitSerial),
      accentText (kind.accentText)
{
    button.setButtonText (kind.disconnect ? "DISCONNECT" : "CONNECT");

    if (kind.enabled)
        addAndMakeVisible (button);

    button.setEnabled (kind.enabled);
    button.onClick = std::move (onButtonClicked);
}

juce::String UnitSelectorRow::getText() const
{
    return "VT KVQq, connection ID: " + juce::String (serial);
}

void UnitSelectorRow::getIdealSize (int& width, int& height)
{
    width = idealWidth;
    height = idealHeight;
}

void UnitSelectorRow::resized()
{
    // At the ideal 500 x 50 the button lies at x 370, y 5 and measures 125 x 40, leaving 5 pixels
    // free at the right, top and bottom.
    button.setBounds (getWidth() - 130, 5, 125, getHeight() - 10);
}

void UnitSelectorRow::paint (juce::Graphics& g)
{
    if (isItemHighlighted())
    {
        juce::ColourGradient gradient (juce::Colour (0xff1e1e1eu), 0.0f, 0.0f,
                                       juce::Colour (0xff414141u), 0.0f, (float) getHeight(), false);
        gradient.addColour (0.5, juce::Colour (0xff282828u));
        g.setGradientFill (gradient);
        g.fillRect (0, 2, getWidth(), getHeight() - 4);
    }

    g.setFont (UiFonts::regular().withHeight (20.0f));
    g.setColour (accentText ? juce::Colour (0xff0092ffu) : UiPalette::captionGrey());
    g.drawText (getText(), juce::Rectangle<int> (10, 0, getWidth() - 10, getHeight()),
                juce::Justification::centredLeft, true);
}
