/*
 * Opens the analyser settings window through the menu bar and checks how it is set up and how it
 * goes away. The window can go in three ways: at once when the open flag in the store turns false,
 * later after Escape or its close button, or together with the bar. Since it may be deleted in the
 * middle of a test, the closing tests watch it through a SafePointer, which turns null when that
 * happens.
 */
#include "plugin/editor/KVQ_FFT_SettingsWindow.h"
#include "support/SettingsWindowsFixture.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

// The analyser settings window as the menu bar opens it. The X server of the
// test command has no window manager: closes and keys are called directly.
namespace
{
struct KVQ_FFT_SettingsWindowTest : SettingsWindowsFixture
{
    // Returns null if the bar has no analyser window or one of another class. The scale is stored
    // first, because the window takes its size from it when it opens.
    KVQ_FFT_SettingsWindow* open (double scale)
    {
        set (SCALE_FACTOR, scale);
        bar->settingsMenuResult (SettingsMenu::analyserSettings);
        return dynamic_cast<KVQ_FFT_SettingsWindow*> (bar->getSettingsWindows().getAnalyserWindow());
    }
};

TEST_F (KVQ_FFT_SettingsWindowTest, OpensAtTheScaleCentredOnTopWithTheEditorsMasks)
{
    // The masks are set before the window opens, so its knobs must be given them on opening. Alt
    // replaces the reset mask, and 0 means no fine mask.
    bar->setGestureModifiers (juce::ModifierKeys::altModifier, 0);
    auto* w = open (2.0);
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (w->getName(), "VT KVQ Analyser Settings");
    EXPECT_TRUE ((bool) na (ANALYSER_SETTINGS_WINDOW_OPEN));
    EXPECT_TRUE (w->isOnDesktop() && w->isVisible() && w->isAlwaysOnTop());
    EXPECT_EQ (w->getSettings().getBounds().getWidth(), 1440);
    EXPECT_EQ (w->getSettings().getBounds().getHeight(), 400);
    EXPECT_EQ (w->getBounds().getCentre(), editor.getScreenBounds().getCentre());
    EXPECT_EQ (w->getSettings().inputButton.getBounds(), juce::Rectangle<int> (62, 330, 92, 40));
    EXPECT_EQ (w->getSettings().speedKnob.resetModifiers, juce::ModifierKeys::altModifier);
    EXPECT_EQ (w->getSettings().speedKnob.fineModifiers, juce::ModifierKeys::shiftModifier) << "no mask handed on: Shift stays";
}

TEST_F (KVQ_FFT_SettingsWindowTest, ClosesWhenTheStoreSaysSoFromAnyoneButTheBar)
{
    juce::Component::SafePointer<juce::Component> w (open (1.0));
    ASSERT_NE (w.getComponent(), nullptr);
    // The null source stands for someone other than the bar. The window is gone as soon as the
    // call returns, with no message loop.
    store().setNonAutomatableValue (nullptr, ANALYSER_SETTINGS_WINDOW_OPEN, false); // the resize corner
    EXPECT_EQ (w.getComponent(), nullptr);
    EXPECT_FALSE (bar->analyserSettingsButton.getToggleState());
}

TEST_F (KVQ_FFT_SettingsWindowTest, PlainEscapeAndTheCloseButtonCloseOnceAndDeleteLater)
{
    for (bool byKey : { true, false })
    {
        auto* window = open (1.0);
        ASSERT_NE (window, nullptr);
        juce::Component::SafePointer<juce::Component> w (window);

        for (auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
            EXPECT_FALSE (window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, mods, 0))) << "Escape with modifier " << mods;
        EXPECT_TRUE ((bool) na (ANALYSER_SETTINGS_WINDOW_OPEN));

        if (byKey)
            EXPECT_TRUE (window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        else
            window->closeButtonPressed();

        // Both ways of closing run inside a method of the window, so at this point it may only be
        // hidden and reported as closed; its deletion has to wait.
        ASSERT_NE (w.getComponent(), nullptr) << "not deleted inside its own callback";
        EXPECT_FALSE (window->isVisible());
        EXPECT_FALSE ((bool) na (ANALYSER_SETTINGS_WINDOW_OPEN)) << (byKey ? "Escape" : "close button");
        EXPECT_FALSE (bar->analyserSettingsButton.getToggleState());

        store().setNonAutomatableValue (nullptr, ANALYSER_SETTINGS_WINDOW_OPEN, true); // someone opens it meanwhile
        window->closeButtonPressed();                                                  // a second close
        EXPECT_TRUE ((bool) na (ANALYSER_SETTINGS_WINDOW_OPEN)) << "the second close runs nothing";
        store().setNonAutomatableValue (nullptr, ANALYSER_SETTINGS_WINDOW_OPEN, false);
        EXPECT_TRUE (deleted (w));
    }
}

TEST_F (KVQ_FFT_SettingsWindowTest, HintsHiddenAtOpeningMakeNoTooltipWindow)
{
    store().setNonAutomatableValue (nullptr, HINTS_VISIBLE, false);
    auto* w = open (1.0);
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (w->getSettings().getTooltipWindow(), nullptr);
    store().setNonAutomatableValue (nullptr, HINTS_VISIBLE, true);
    EXPECT_NE (w->getSettings().getTooltipWindow(), nullptr);
}

TEST_F (KVQ_FFT_SettingsWindowTest, DestroyingTheBarWithTheWindowOpenRunsNoClose)
{
    juce::Component::SafePointer<juce::Component> w (open (1.0));
    int closes = 0;
    // Replaces the window's own callback with a counter, so a close run while the bar is destroyed
    // would show as 1.
    dynamic_cast<SelfClosingWindow&> (*w).onClose = [&closes] { ++closes; };
    bar.reset();
    EXPECT_EQ (w.getComponent(), nullptr);
    EXPECT_EQ (closes, 0);
}
}
