/*
 * Tests the settings panel against a parameter store. Each bound writer should send one typed
 * change to its index, seen by a recorder registered on all of them, and in the other direction a
 * stored power or scale value should reach the button and the layout. Work handed to the message
 * thread shows only after the dispatch loop has run, so those tests turn the loop in short slices
 * until the result appears or a limit is reached. The window that deletes itself is checked in the
 * same way.
 */
#include "support/ParamsRecorder.h"
#include "support/TestPrinters.h"
#include "library/analysis/VT_FFT_SettingsComponent.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
// The entry at 0 is kept free because the panel's writers, apart from the one for channels, take
// index 0 as not bound.
enum
{
    unused,
    power,
    fftSize,
    speed,
    bars,
    depth,
    tilt,
    channels,
    scale,
    numValues
};

using Panel = juce::VT_FFT_SettingsComponent;

struct SettingsFixture : ::testing::Test
{
    ParamsPlainStore plain { 0, numValues };
    juce::VtParamsManager& store = plain.store;
    ParamsRecorder recorder;

    void SetUp() override
    {
        store.setNonAutomatableValue (nullptr, power, false);
        store.setNonAutomatableValue (nullptr, scale, 1.5);
        for (int j = 0; j < numValues; ++j)
            store.addNonAutomatableListener (&recorder, j, true);
    }

    // Members are destroyed in reverse order, the recorder before the store, so its registrations
    // have to be removed first.
    void TearDown() override
    {
        for (int j = 0; j < numValues; ++j)
            store.removeNonAutomatableListener (&recorder, j);
    }

    static Panel::Indices allBound() { return { power, fftSize, speed, bars, depth, tilt, channels }; }
};

TEST_F (SettingsFixture, WritersStoreTheirTypeAndSkipEqualValues)
{
    Panel panel (store, allBound(), scale);

    struct Case
    {
        const char* what;
        std::function<void()> write;
        int index;
        juce::var expected;
    };
    const Case cases[] {
        // clang-format off
        { "power",    [&] { panel.writePower (true); },         power,    true },
        { "fft size", [&] { panel.writeFftSizeIndex (9); },     fftSize,  9 },
        { "speed",    [&] { panel.writeSpeed (0.25f); },        speed,    0.25 },
        { "bars",     [&] { panel.writeBarsStyle (true); },     bars,     true },
        { "depth",    [&] { panel.writeDepth (60.0f); },        depth,    60.0 },
        { "tilt",     [&] { panel.writeTilt (-1.5f); },         tilt,     -1.5 },
        { "channels", [&] { panel.writeChannels (2); },         channels, 2 },
        // clang-format on
    };

    for (auto& c : cases)
    {
        recorder.events.clear();
        c.write();
        ASSERT_EQ (recorder.events.size(), 1u) << c.what;
        EXPECT_EQ (recorder.events[0].index, c.index) << c.what;
        EXPECT_EQ (store.getNonAutomatableValue (c.index), c.expected) << c.what;
        // juce::var compares an int and a double by value, so the comparison above would let a
        // wrong type through; the type is checked on its own.
        EXPECT_EQ (store.getNonAutomatableValue (c.index).isDouble(), c.expected.isDouble()) << c.what;

        recorder.events.clear();
        c.write();
        EXPECT_TRUE (recorder.events.empty()) << c.what << ": an equal value notifies nobody";
    }
}

TEST_F (SettingsFixture, IndexZeroDisablesAllWritersButTheLast)
{
    Panel::Indices zero { 0, 0, 0, 0, 0, 0, 0 };
    Panel panel (store, zero, scale);
    // A distinct value at index 0 shows any write that slips through.
    store.setNonAutomatableValue (nullptr, unused, 77);
    recorder.events.clear();

    panel.writePower (true);
    panel.writeFftSizeIndex (3);
    panel.writeSpeed (0.5f);
    panel.writeBarsStyle (true);
    panel.writeDepth (30.0f);
    panel.writeTilt (2.0f);
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (store.getNonAutomatableValue (unused), juce::var (77));

    // The channels writer does not treat 0 as unbound, so its value replaces the 77.
    panel.writeChannels (1);
    EXPECT_EQ (store.getNonAutomatableValue (unused), juce::var (1)) << "writer 7 writes through";
}

TEST_F (SettingsFixture, PowerFollowsTheStoreOnTheMessageThreadOnly)
{
    Panel panel (store, allBound(), scale);
    // On the message thread the notification is handled at once, so no dispatch is needed before
    // the check.
    store.setNonAutomatableValue (nullptr, power, true);
    EXPECT_TRUE (panel.getPowerButton().getToggleState());

    // A click writes through the store.
    panel.getPowerButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    // triggerClick() only posts the click, so the loop is turned until the store has changed, at
    // most 2000 times.
    for (int i = 0; i < 2000 && (bool) store.getNonAutomatableValue (power); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    EXPECT_FALSE ((bool) store.getNonAutomatableValue (power));

    // A notification from another thread waits for the message thread.
    std::thread host ([&] { panel.nonAutomatableParamChanged (power, true); });
    host.join();
    EXPECT_FALSE (panel.getPowerButton().getToggleState()) << "not touched off the message thread";

    // The panel is passed as the sender and gets no second notification, so the button can turn on
    // only through the one still pending from the other thread.
    store.setNonAutomatableValue (&panel, power, true); // what the host wrote, not told to the panel
    for (int i = 0; i < 2000 && ! panel.getPowerButton().getToggleState(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    EXPECT_TRUE (panel.getPowerButton().getToggleState());
}

TEST_F (SettingsFixture, LayoutFollowsTheScaleAndKeepsTheLastGoodOne)
{
    Panel panel (store, allBound(), scale);

    struct Case
    {
        double stored;
        int powerX, powerY, belowX, bottomY;
    };
    // Positions are design values for scale 1.5 multiplied by stored / 1.5 and cut to whole
    // pixels. The 422.5 behind belowX becomes 422 at 1.5, 845 at 3.0 and 211 (from 211.25) at
    // 0.75.
    const Case cases[] {
        // clang-format off
        { 1.5,  40, 53,  422, 330 - 50 },
        { 3.0,  80, 106, 845, 660 - 100 },
        { 0.75, 20, 26,  211, 165 - 25 },
        // clang-format on
    };

    for (auto& c : cases)
    {
        store.setNonAutomatableValue (nullptr, scale, c.stored);
        const auto size = Panel::getSizeForScale ((float) c.stored);
        panel.setSize (size.getWidth(), size.getHeight());
        // setSize() does not call this when the size stays the same, so the new scale is applied
        // explicitly.
        panel.resized();

        EXPECT_EQ (panel.getPowerButton().getPosition(), juce::Point<int> (c.powerX, c.powerY)) << "scale " << c.stored;
        EXPECT_EQ (panel.getBelowRotary2().getX(), c.belowX) << "scale " << c.stored;
        EXPECT_EQ (panel.getBottomButton (1)->getY(), c.bottomY) << "scale " << c.stored;
        const auto a = c.stored / 1.5;
        EXPECT_EQ (panel.getRotary (2).getX(), (int) (420 * a)) << "scale " << c.stored;
        EXPECT_EQ (panel.getBottomButton (3)->getX(), (int) (263 * a)) << "scale " << c.stored;
    }

    // The last good scale is 0.75 from the final case, and a zero, negative, NaN or infinite value
    // must leave the panel there.
    for (auto bad : { 0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        store.setNonAutomatableValue (nullptr, scale, bad);
        panel.resized();
        EXPECT_EQ (panel.getScale(), 0.75f) << "stored " << bad;
        EXPECT_EQ (panel.getPowerButton().getPosition(), juce::Point<int> (20, 26)) << "stored " << bad;
    }
}

TEST_F (SettingsFixture, WithoutChannelButtonsTheBottomRowIsAbsent)
{
    Panel panel (store, allBound(), -1, false);
    EXPECT_EQ (panel.getBottomButton (1), nullptr);
    // The layout has to cope with the buttons that were not created.
    panel.resized();
    EXPECT_EQ (panel.getScale(), 1.5f) << "no scale index: the design scale";
}

// Desktop windows need the X server the test command starts.
TEST_F (SettingsFixture, WindowClosesOnPlainEscapeAndDeletesItselfLater)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X server (run under xvfb-run)";

    for (double s : { 1.5, 3.0, 0.75 })
    {
        store.setNonAutomatableValue (nullptr, scale, s);
        // Closing by key would make the window delete itself; here no key is pressed, so it is
        // deleted by hand.
        auto* window = new juce::VT_FFT_SettingsWindow (store, allBound(), scale);
        window->setVisible (true);
        auto& panel = window->getPanel();
        const auto a = s / 1.5;
        EXPECT_EQ (panel.getPowerButton().getPosition(), juce::Point<int> ((int) (40 * a), (int) (53 * a))) << "scale " << s;
        EXPECT_EQ (panel.getBelowRotary2().getX(), (int) (422.5 * a)) << "scale " << s;
        delete window;
    }

    // Becomes null when the window is deleted, so the test can ask about it without touching freed
    // memory.
    juce::Component::SafePointer<juce::VT_FFT_SettingsWindow> window (new juce::VT_FFT_SettingsWindow (store, allBound(), scale));
    window->setVisible (true);

    // Escape counts only without modifiers; a refused key returns false and the window stays open.
    for (auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
        EXPECT_FALSE (window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, mods, 0))) << "modifier " << mods;
    EXPECT_FALSE (window->keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (window->isVisible());

    EXPECT_TRUE (window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_NE (window.getComponent(), nullptr) << "not deleted inside its own key callback";
    EXPECT_FALSE (window->isVisible());

    // The deletion waits for the message loop, so it happens in one of these slices.
    for (int i = 0; i < 2000 && window != nullptr; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    EXPECT_EQ (window.getComponent(), nullptr) << "deleted once the message loop ran";
}
} // namespace
