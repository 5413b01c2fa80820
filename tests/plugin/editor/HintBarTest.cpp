/*
 * Checks the hint strip through the parameter store alone: a test writes the index of a hovered
 * control, and HintBar answers by changing the text it shows. The text also lives in the store
 * under HINT_DESCRIPTION, which lets it outlast the strip that put it there. The texts themselves
 * are checked through HintBar's two lookup functions, without a strip.
 */
#include "plugin/editor/HintBar.h"
#include "support/StoreFixture.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

struct HintTexts : StoreFixture
{
    juce::String shown (HintBar& bar) { return bar.getFormattedText().getTextEditor().getText(); }
    juce::String stored() { return store->getNonAutomatableValue (HINT_DESCRIPTION).toString(); }
};

TEST_F (HintTexts, HoveringAControlShowsItsTextAndLeavingEmptiesTheStrip)
{
    HintBar bar (store.get());
    bar.setBounds (0, 0, 1332, 40);

    store->setNonAutomatableValue (nullptr, AUTOMATABLE_PARAM_ID, (int) GAIN);
    // The literal is split after \xb1 because a hex escape takes in all hex digits that follow it,
    // and 8, d and B are hex digits.
    EXPECT_EQ (stored(), juce::String::fromUTF8 ("<b>GAIN:</b> \xc2\xb1"
                                                 "8dB output gain"));
    EXPECT_EQ (shown (bar), stored());
    const auto& editor = bar.getFormattedText().getTextEditor();
    // Characters 0 to 2 are the tag itself: it stays in the editor's text but takes up almost no
    // width.
    EXPECT_LE (editor.getTextBounds ({ 0, 3 }).getBounds().getWidth(), 2) << "the bold tag is invisible";

    store->setNonAutomatableValue (nullptr, AUTOMATABLE_PARAM_ID, -1);
    EXPECT_EQ (shown (bar), juce::String());

    store->setNonAutomatableValue (nullptr, NON_AUTOMATABLE_PARAM_ID, (int) AUDITING_OPTION);
    EXPECT_TRUE (shown (bar).startsWith ("<b>AUDITION:</b> When enabled")) << shown (bar);
}

TEST_F (HintTexts, ControlsWithoutATextEmptyTheStrip)
{
    HintBar bar (store.get());
    struct Case
    {
        int index;
        bool automatable;
    };
    const Case cases[] { { THD, true }, { HPF_SLOPE, true }, { MAKEUP, true }, { 19, true }, { -1, true }, { 5, false }, { SCALE_FACTOR, false }, { -1, false }, { 57, false } };

    for (auto& c : cases)
    {
        // Each case ends with an empty strip, so without this text the next one could pass on what
        // was left over.
        store->setNonAutomatableValue (nullptr, HINT_DESCRIPTION, "previous");
        store->setNonAutomatableValue (nullptr, c.automatable ? AUTOMATABLE_PARAM_ID : NON_AUTOMATABLE_PARAM_ID, c.index);
        EXPECT_EQ (shown (bar), juce::String()) << (c.automatable ? "automatable " : "non-automatable ") << c.index;
    }
}

TEST_F (HintTexts, EveryTextHasABoldLeadIn)
{
    // SNAPSHOT is included: an automatable index at or below it fails here if it has no text.
    for (int i = 0; i <= SNAPSHOT; ++i)
        EXPECT_TRUE (HintBar::automatableHintText (i).startsWith ("<b>")) << "automatable " << i;

    for (int j : { (int) SNAPSHOT_VISIBLE, (int) ANALYSER_ON_OFF, (int) HARDWARE_IN_LEVEL_L, (int) HARDWARE_OUT_LEVEL_R,
                   (int) ANALYSER_SETTINGS_WINDOW_OPEN, (int) AUDITING_OPTION })
        EXPECT_TRUE (HintBar::nonAutomatableHintText (j).startsWith ("<b>")) << "non-automatable " << j;
}

TEST_F (HintTexts, AReopenedStripShowsTheLastTextUntilTheNextHover)
{
    {
        HintBar first (store.get());
        store->setNonAutomatableValue (nullptr, AUTOMATABLE_PARAM_ID, (int) ENGAGE);
    }
    // No index is written after this strip is built, so its text can come only from the store.
    HintBar second (store.get());
    EXPECT_TRUE (shown (second).startsWith ("<b>ENGAGE:</b>")) << shown (second);
}
