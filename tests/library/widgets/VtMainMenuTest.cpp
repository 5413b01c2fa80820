/*
 * Checks the main menu bar's layout, its snapshot selector and the colours of its buttons. The
 * fixture gives the bar a fixed size and records what the snapshot callback reports. Tests call
 * the buttons' click handlers directly, and find a button's colour by painting it alone. Snapshot
 * indices count from 0, while the label shows them from 1.
 */
#include "library/widgets/VtMainMenu.h"
#include "support/ImageProbe.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

using juce::VtMainMenu;

namespace
{
const juce::Colour normal (0xffb3b6bdu), disabled (0xff51565fu), toggled (0xffd63232u);

// The colour of the fully covered pixels of a painted button, or transparent when none is.
juce::Colour solidColourOf (juce::Component& c)
{
    auto image = ImageProbe::blank (c.getWidth(), c.getHeight());
    juce::Graphics g (image);
    // Painted onto a transparent image, the edge pixels of a shape are partly see-through and
    // blend its colour. A pixel with alpha 255 carries the content colour itself.
    c.paintEntireComponent (g, false);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() == 255)
                return image.getPixelAt (x, y);
    return {};
}

struct BaseBar : ::testing::Test
{
    VtMainMenu bar;
    std::vector<int> reported;

    void SetUp() override
    {
        // The expected positions depend on this width: the USB button at 2604 starts 60 px before
        // the right edge.
        bar.setBounds (0, 0, 2664, 50);
        bar.onSnapshotChanged = [this] (int i) { reported.push_back (i); };
    }
};
}

TEST_F (BaseBar, LaysOutTheRowAndCentresTheGroupFromUndoToReset)
{
    EXPECT_EQ (bar.getButton (VtMainMenu::settingsButton)->getBounds(), juce::Rectangle<int> (0, 0, 50, 50));
    auto* settings = static_cast<juce::MenuBarShapeButton*> (bar.getButton (VtMainMenu::settingsButton));
    const auto logo = settings->getShape().getBounds();
    // The shape is scaled by its longer side to 35 px, so its proportions hold, and its centre
    // lies at half of the 50 px button.
    EXPECT_NEAR (juce::jmax (logo.getWidth(), logo.getHeight()), 35.0f, 0.01f) << logo.toString() << " fits a 35 box";
    EXPECT_NEAR (logo.getCentreX(), 25.0f, 0.01f);
    EXPECT_EQ (bar.getUsbButton().getX(), 2604);

    for (int i : { (int) VtMainMenu::copyButton, (int) VtMainMenu::pasteButton, (int) VtMainMenu::resetButton })
    {
        auto& b = bar.getTextButton (i);
        // The button is the width of its text at height 30 plus 20 px of room.
        EXPECT_EQ (b.getWidth(), b.getWidthForHeight (30.0f) + 20) << b.getText();
        EXPECT_EQ (b.getHeight(), 50);
    }

    const int leftGap = bar.getButton (VtMainMenu::undoButton)->getX();
    const int rightGap = 2664 - bar.getButton (VtMainMenu::resetButton)->getRight();
    // An odd amount of free space cannot be split evenly in whole pixels, hence the difference of
    // 1.
    EXPECT_LE (std::abs (leftGap - rightGap), 1) << "left " << leftGap << ", right " << rightGap;

    // Measuring does not change the height the layout set.
    auto& copy = bar.getTextButton (VtMainMenu::copyButton);
    copy.getWidthForHeight (12.0f);
    EXPECT_FLOAT_EQ (copy.getFont().getHeight(), 30.0f);
}

TEST_F (BaseBar, ArrowsStopAtTheEndsAndStillReport)
{
    bar.setSnapshotIndex (31);
    // At the last index the click changes nothing, yet it is still reported, as 31.
    bar.nextSnapshotButton.onClick();
    EXPECT_EQ (bar.getSnapshotIndex(), 31);
    EXPECT_EQ (bar.snapshotNumberLabel.getText(), juce::String ("32"));

    bar.setSnapshotIndex (0);
    bar.previousSnapshotButton.onClick();
    bar.nextSnapshotButton.onClick();
    // Three clicks give three reports. The two setSnapshotIndex() calls between them add none, and
    // the values are those after the limit was applied.
    EXPECT_EQ (reported, (std::vector<int> { 31, 0, 1 }));
    EXPECT_EQ (bar.snapshotNumberLabel.getText(), juce::String ("2"));
}

TEST_F (BaseBar, SettingTheIndexClampsAndCallsNoOne)
{
    bar.setSnapshotIndex (40);
    EXPECT_EQ (bar.snapshotNumberLabel.getText(), juce::String ("32"));
    bar.setSnapshotIndex (-3);
    EXPECT_EQ (bar.snapshotNumberLabel.getText(), juce::String ("1"));
    EXPECT_TRUE (reported.empty());
}

TEST_F (BaseBar, ContentColourIsDisabledBeforeToggledBeforeNormal)
{
    auto& undo = *bar.getButton (VtMainMenu::undoButton);
    EXPECT_EQ (solidColourOf (undo), normal);

    undo.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (solidColourOf (undo), toggled);

    // The toggle state is still on here, so this shows that disabled wins over toggled.
    undo.setEnabled (false);
    EXPECT_EQ (solidColourOf (undo), disabled);
}
