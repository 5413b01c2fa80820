/*
 * Checks the text strip vt_hint_bar against a plain parameter store: which stored values it shows,
 * how large its font is, that it lets clicks through, and how it takes a change from another
 * thread. The store entry at hintDescriptionIndex is the source of the text, read when a bar is
 * built and again when the entry changes.
 */
#include "library/widgets/vt_hint_bar.h"
#include "support/BareEditorHost.h"
#include "support/MessagePump.h"
#include "support/ParamsRecorder.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>
#include <thread>

using juce::vt_hint_bar;

namespace
{
struct HintStrip : ::testing::Test
{
    ParamsPlainStore plain { 0, 42 };
    // Refers into plain, so plain has to stay declared first.
    juce::VtParamsManager& store = plain.store;

    static float textHeight (vt_hint_bar& bar) { return bar.getFormattedText().getTagFont (0).getHeight(); }
};
}

TEST_F (HintStrip, ShowsTheStoredTextAtOnceAndNothingForANonText)
{
    store.setNonAutomatableValue (nullptr, vt_hint_bar::hintDescriptionIndex, -1);
    vt_hint_bar empty (&store);
    EXPECT_EQ (empty.getFormattedText().getTextEditor().getText(), juce::String());

    store.setNonAutomatableValue (nullptr, vt_hint_bar::hintDescriptionIndex, "<b>A:</b> b");
    vt_hint_bar reopened (&store);
    EXPECT_EQ (reopened.getFormattedText().getTextEditor().getText(), juce::String ("<b>A:</b> b"));

    // The bar already exists here, so this covers the update of a live bar: a number must clear
    // the old text, not be shown as digits.
    store.setNonAutomatableValue (nullptr, vt_hint_bar::hintDescriptionIndex, 3.5);
    EXPECT_EQ (reopened.getFormattedText().getTextEditor().getText(), juce::String());
}

TEST_F (HintStrip, TextHeightFollowsTheEnclosingEditorsScale)
{
    kvqtest::BareProcessor processor;
    kvqtest::ScaledEditor editor (processor);
    editor.addEditorParameter (1.5);
    editor.setScaleValueIndex (0);

    // A layer between bar and editor, so the scale has to be found further up than the direct
    // parent.
    juce::Component middle;
    vt_hint_bar inside (&store), alone (&store);
    editor.addAndMakeVisible (middle);
    middle.addAndMakeVisible (inside);
    inside.setBounds (0, 0, 1998, 60);
    alone.setBounds (0, 0, 1332, 40);
    // 14 * 1.5 = 21, while the bar without an editor keeps 14.
    EXPECT_FLOAT_EQ (textHeight (inside), 21.0f);
    EXPECT_FLOAT_EQ (textHeight (alone), 14.0f);

    // Out of range values: 0 gives the plain 14, as scale 1 would, and 3 gives 28, which is scale
    // 2.
    for (double stored : { 0.0, 3.0 })
    {
        editor.setEditorParameterValue (nullptr, 0, stored);
        // The height differs in each round (61, then 64) because setBounds calls resized only when
        // the size changes.
        inside.setBounds (0, 0, 1998, 61 + (int) stored);
        EXPECT_FLOAT_EQ (textHeight (inside), stored == 0.0 ? 14.0f : 28.0f) << "stored scale " << stored;
    }
}

TEST_F (HintStrip, ClicksPassThroughToWhatIsBeneath)
{
    juce::Component parent, beneath;
    vt_hint_bar bar (&store);
    parent.setBounds (0, 0, 400, 100);
    // getComponentAt finds nothing in an invisible component, and a new juce::Component starts
    // invisible.
    parent.setVisible (true);
    beneath.setBounds (0, 0, 400, 100);
    bar.setBounds (0, 60, 400, 40);
    parent.addAndMakeVisible (beneath);
    parent.addAndMakeVisible (bar);
    EXPECT_EQ (parent.getComponentAt (200, 80), &beneath);
}

TEST_F (HintStrip, AChangeOffTheMessageThreadIsShownLaterFromTheStore)
{
    vt_hint_bar bar (&store);
    std::thread other ([&] { bar.nonAutomatableParamChanged (vt_hint_bar::hintDescriptionIndex, "stale"); });
    other.join();
    EXPECT_EQ (bar.getFormattedText().getTextEditor().getText(), juce::String()) << "not touched off the message thread";

    // The text shown in the end is the store's, not the "stale" argument the thread passed in.
    store.setNonAutomatableValue (&bar, vt_hint_bar::hintDescriptionIndex, "latest");
    EXPECT_TRUE (kvqtest::pumpMessagesUntil ([&] { return bar.getFormattedText().getTextEditor().getText() == "latest"; }))
        << "shown: " << bar.getFormattedText().getTextEditor().getText();
}
