/*
 * Checks the layout of the snapshot settings panel and where its ticks get their first state. The
 * panel reads the store's snapshot flags when it is built and does not follow them afterwards, so
 * a test must set a flag before it constructs the component.
 */
#include "plugin/editor/SettingsComponent.h"
#include "plugin/shared/UiLook.h"
#include "support/StoreFixture.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

namespace
{
using SettingsComponentTest = StoreFixture;

TEST_F (SettingsComponentTest, GridOfTwelveTicksOverTheTwoButtons)
{
    SettingsComponent c (store.get());
    EXPECT_EQ (c.titleLabel.getText(), "Select what parameters will be controlled by snapshots.");
    EXPECT_EQ (c.toggles[0].getButtonText(), "ENGAGE");
    EXPECT_EQ (c.toggles[11].getButtonText(), "HPF ENGAGE");

    c.setSize (600, 300);
    EXPECT_EQ (c.titleLabel.getBounds(), juce::Rectangle<int> (20, 20, 560, 30));
    // Three columns 200 apart and four rows 30 apart: the last toggle sits at x = 20 + 2 * 200 =
    // 420 and y = 60 + 3 * 30 = 150.
    EXPECT_EQ (c.toggles[0].getBounds(), juce::Rectangle<int> (20, 60, 160, 30));
    EXPECT_EQ (c.toggles[11].getBounds(), juce::Rectangle<int> (420, 150, 160, 30));
    EXPECT_EQ (c.cancelButton.getBounds(), juce::Rectangle<int> (120, 250, 160, 30));
    EXPECT_EQ (c.acceptButton.getBounds(), juce::Rectangle<int> (320, 250, 160, 30));

    EXPECT_EQ (c.getLookAndFeel().getTypefaceForFont (juce::Font (14.0f)), UiFonts::regular().getTypefacePtr())
        << "the buttons' default face is the shared regular face";

    c.setSize (450, 225); // scale 0.75: f = 22.5 rounds to the even 22
    // Each edge is scaled and rounded by itself: 320 becomes 240, 250 becomes 187.5 and then 188.
    EXPECT_EQ (c.acceptButton.getBounds(), juce::Rectangle<int> (240, 188, 120, 22));
}

TEST_F (SettingsComponentTest, TogglesShowTheFlagsAtOpeningOnly)
{
    store->setNonAutomatableValue (nullptr, SNAPSHOT_HI_CUT, false);
    SettingsComponent c (store.get());
    EXPECT_FALSE (c.toggles[7].getToggleState());
    EXPECT_TRUE (c.toggles[6].getToggleState());
    store->setNonAutomatableValue (nullptr, SNAPSHOT_HI_CUT, true);
    EXPECT_FALSE (c.toggles[7].getToggleState()) << "not followed while open";
}
}
