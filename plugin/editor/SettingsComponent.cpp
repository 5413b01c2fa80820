/*
 * Fills the snapshot tick boxes, styles the panel and lays it out in fractions of its size. The
 * boxes are read from the manager once, in the constructor, and do not follow it afterwards. Only
 * accept() writes them back; Cancel just asks the surrounding window to close.
 */
#include "plugin/editor/SettingsComponent.h"
#include "library/widgets/VtFontHeight.h"
#include "plugin/editor/SelfClosingWindow.h"
#include "plugin/core/AutomatableParamIndex.h"
#include "plugin/shared/UiLook.h"

using namespace juce;

SettingsComponent::SettingsComponent (KVQqParamsManager* managerToUse)
    : manager (managerToUse)
{
    // Box k stands for id SNAPSHOT_ENGAGE + k, so the ids up to SNAPSHOT_HPF_ENGAGE must span
    // exactly numFlags values.
    static_assert (SNAPSHOT_HPF_ENGAGE - SNAPSHOT_ENGAGE + 1 == numFlags, "one recall flag per tick box");

    for (int k = 0; k < numFlags; ++k)
    {
        auto& t = toggles[(size_t) k];
        addAndMakeVisible (t);
        t.setButtonText (AutomatableParamNames[k]);
        t.setToggleState ((bool) manager->getNonAutomatableValue (SNAPSHOT_ENGAGE + k), dontSendNotification);
        for (auto id : { ToggleButton::textColourId, ToggleButton::tickColourId, ToggleButton::tickDisabledColourId })
            t.setColour (id, UiPalette::captionGrey());
    }

    for (auto* b : { &cancelButton, &acceptButton })
    {
        b->setColour (TextButton::buttonColourId, Colour (0xff1e1e1e));
        b->setColour (TextButton::textColourOffId, UiPalette::captionGrey());
        b->setColour (TextButton::textColourOnId, UiPalette::captionGrey());
    }
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (acceptButton);
    addAndMakeVisible (titleLabel);

    titleLabel.setText ("Select what parameters will be controlled by snapshots.", dontSendNotification);
    titleLabel.setColour (Label::textColourId, UiPalette::captionGrey());
    titleLabel.setJustificationType (Justification::centred);

    cancelButton.onClick = [this] { SelfClosingWindow::closeWindowOf (*this); };
    acceptButton.onClick = [this] { accept(); };

    setLookAndFeel (&lookAndFeel);
    setAlwaysOnTop (true);
    setSize (100, 100);
}

SettingsComponent::~SettingsComponent()
{
    // The look and feel is a member and is destroyed before the Component base, so it has to be
    // detached first.
    setLookAndFeel (nullptr);
}

Typeface::Ptr SettingsComponent::DefaultFaceLookAndFeel::getTypefaceForFont (const Font& font)
{
    // Only the default sans-serif name is swapped; a font naming another face takes the normal
    // JUCE lookup.
    if (font.getTypefaceName() == Font::getDefaultSansSerifFontName())
        return UiFonts::regular().getTypefacePtr();
    return LookAndFeel_V4::getTypefaceForFont (font);
}

void SettingsComponent::accept()
{
    for (int k = 0; k < numFlags; ++k)
        manager->setNonAutomatableValue (nullptr, SNAPSHOT_ENGAGE + k, toggles[(size_t) k].getToggleState());

    SelfClosingWindow::closeWindowOf (*this);
}

void SettingsComponent::paint (Graphics& g)
{
    g.setGradientFill (ColourGradient (Colour (0xff43464d), 0.0f, 0.0f, Colour (0xff252629), 0.0f, (float) getHeight(), false));
    g.fillAll();
}

void SettingsComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    const int e = roundToInt ((float) W * 0.033333335f), f = roundToInt ((float) H * 0.1f);
    const int g = roundToInt ((float) W / 3.0f), c = roundToInt ((float) W * 0.5f), m = roundToInt ((float) W * 0.26666668f);

    titleLabel.setBounds (e, e, W - 2 * e, f);
    titleLabel.setFont (withLayoutHeight (UiFonts::regular(), (float) e));

    // Three columns, starting two rows of height f down. At 600 x 300, e = 20, g = 200 and f = 30,
    // so box 4 lands at x = 20 + 200 = 220 and y = 30 * 3 = 90.
    for (int i = 0; i < numFlags; ++i)
        toggles[(size_t) i].setBounds (e + g * (i % 3), f * (i / 3 + 2), m, f);

    // The buttons leave a gap of 2e around the centre: at 600 wide, Cancel spans 120 to 280 and
    // Accept 320 to 480.
    cancelButton.setBounds (c - m - e, H - f - e, m, f);
    acceptButton.setBounds (c + e, H - f - e, m, f);
}
