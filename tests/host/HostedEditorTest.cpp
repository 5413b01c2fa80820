#include "EditorPixels.h"
#include "X11ErrorRecorder.h"
#include "X11FocusChurn.h"
#include "X11Pointer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>
#include <atomic>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

// The real editor, opened through JUCE's VST3 hosting as a host opens it, and
// used through the X server: the test's pointer is an XTest pointer, its eyes
// XGetImage. Needs an X server with XTest (the test command starts Xvfb).
namespace
{
constexpr int gainIndex = 9;

// Runs the message loop until the condition holds, for at most about twenty
// seconds: on a loaded machine a new scale, which renders every picture of the
// editor anew, can take more than five.
template <typename Condition>
bool pumpUntil (Condition condition)
{
    for (int i = 0; i < 2000 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return condition();
}

// Noise through the instance on a thread of its own, as a host's audio thread, while alive.
class AudioRunning
{
public:
    explicit AudioRunning (juce::AudioPluginInstance& p) : instance (p)
    {
        instance.setPlayConfigDetails (2, 2, 48000.0, 512);
        instance.prepareToPlay (48000.0, 512);
        thread = std::thread ([this] {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            juce::Random random (7);
            while (running)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
                instance.processBlock (buffer, midi);
                std::this_thread::yield();
            }
        });
    }

    ~AudioRunning()
    {
        running = false;
        thread.join();
        instance.releaseResources();
    }

private:
    juce::AudioPluginInstance& instance;
    std::atomic<bool> running { true };
    std::thread thread;
};

struct HostedEditor : ::testing::Test
{
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    X11Pointer pointer;

    void SetUp() override
    {
        if (! pointer.isAvailable())
            GTEST_SKIP() << "no X server with XTest";

        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, juce::String::fromUTF8 (KVQ_VST3_BUNDLE));
        ASSERT_EQ (found.size(), 1);
        juce::String error;
        instance = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    void TearDown() override
    {
        editor.reset();
        instance.reset();
    }

    // Non-automatable values reach the plug-in only through its state.
    void setStoredValues (const std::vector<std::pair<const char*, juce::var>>& values)
    {
        juce::MemoryBlock hostState;
        instance->getStateInformation (hostState);
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        ASSERT_NE (xml, nullptr);
        auto* component = xml->getChildByName ("IComponent");
        ASSERT_NE (component, nullptr);

        juce::MemoryBlock blob;
        blob.fromBase64Encoding (component->getAllSubText());
        auto tree = juce::ValueTree::readFromData (blob.getData(), blob.getSize());
        auto settings = tree.getChildWithName ("SETTINGS");
        ASSERT_TRUE (settings.isValid());

        for (auto& [name, value] : values)
        {
            auto setting = settings.getChildWithProperty ("NAME", name);
            ASSERT_TRUE (setting.isValid()) << name;
            setting.setProperty ("VALUE", value, nullptr);
        }

        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        component->deleteAllTextElements();
        component->addTextElement (out.getMemoryBlock().toBase64Encoding());
        juce::MemoryBlock changed;
        juce::AudioProcessor::copyXmlToBinary (*xml, changed);
        instance->setStateInformation (changed.getData(), (int) changed.getSize());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    void openEditor()
    {
        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // Low on the screen, out of the way of other tests' windows, which open
        // near the top left or the middle.
        const auto screen = pointer.screenBounds();
        editor->setTopLeftPosition (juce::jmax (0, screen.getWidth() - 2700), juce::jmax (0, screen.getHeight() - 560));
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    bool sizeBecomes (int w, int h)
    {
        return pumpUntil ([&] { return editor->getWidth() == w && editor->getHeight() == h; });
    }

    // The unit panel's background shows at the editor's centre once the
    // plug-in has painted into its mapped window. The editor has its size
    // from the start: a press sent before this can reach the server ahead of
    // the window and land on whatever lies under it.
    bool panelHasPainted()
    {
        const auto centre = onScreen ((float) editor->getWidth() / 2, (float) editor->getHeight() / 3);
        return pumpUntil ([&] { return pointer.grab ({ centre.x, centre.y, 1, 1 }).getPixelAt (0, 0).getBrightness() > 0.05f; });
    }

    // GAIN's value box shows under a hovering pointer only once the plug-in
    // has handled every press and release sent before: JUCE's mouse state is
    // the whole process's, so an editor closed with a release unhandled leaves
    // the next one a button held down that no pointer pressed.
    bool pointerHandledOverGain()
    {
        const auto knob = onScreen (885.0f + 58.5f, 25.0f + 60.0f + 58.5f);
        const auto boxBelowKnob = juce::Rectangle<int> (885, 85 + 117, 117, 43) + editor->getScreenPosition();
        return pumpWhileThePointerMoves (knob, [&] { return EditorPixels::whiteBox (pointer.grab (boxBelowKnob)) > 100; });
    }

    // JUCE can hold the last events it was sent in its display's queue, unseen
    // by its event loop, until more arrive (see dragOnScreen); on a loaded
    // machine one more move is not always enough. A user's pointer moves on;
    // so does this one, a pixel to and fro, until what is waited for shows.
    template <typename Condition>
    bool pumpWhileThePointerMoves (juce::Point<int> near, Condition condition)
    {
        int moves = 0;
        return pumpUntil ([&] {
            pointer.moveTo (near + juce::Point<int> (moves++ % 2, 0));
            return condition();
        });
    }

    bool sizeBecomesWhileThePointerMoves (int w, int h, juce::Point<int> near)
    {
        return pumpWhileThePointerMoves (near, [&] { return editor->getWidth() == w && editor->getHeight() == h; });
    }

    // Restores that each change the open editor's size, each followed by
    // closing the editor as soon as the new size shows: nothing the resize
    // left behind may outlive the editor. The rounds alternate between two
    // layouts, so that every restore resizes.
    void restoreResizeAndClose (int rounds)
    {
        struct Restore
        {
            std::vector<std::pair<const char*, juce::var>> values;
            int width, height;
        };
        const Restore restores[] {
            { { { "SCALE FACTOR", 1.5 }, { "SNAPSHOT VISIBLE", false }, { "ANALYSER ON/OFF", false }, { "HINTS VISIBLE", false } }, 1998, 333 },
            { { { "SCALE FACTOR", 1.0 }, { "SNAPSHOT VISIBLE", true }, { "ANALYSER ON/OFF", true }, { "ANALYSER HEIGHT", 1 }, { "HINTS VISIBLE", true } }, 1332, 648 },
        };

        for (int round = 0; round < rounds; ++round)
        {
            openEditor();
            ASSERT_TRUE (pumpUntil ([&] { return editor->getWidth() > 10; })) << "round " << round;
            const auto& r = restores[round % 2];
            setStoredValues (r.values);
            ASSERT_TRUE (sizeBecomes (r.width, r.height)) << "round " << round << ": " << editor->getBounds().toString();
            editor.reset();
        }
    }

    juce::Point<int> onScreen (float x, float y) const
    {
        return editor->getScreenPosition() + juce::Point<int> (juce::roundToInt (x), juce::roundToInt (y));
    }

    void dragOnScreen (juce::Point<int> from, juce::Point<int> to, bool ctrl = false)
    {
        pointer.moveTo (from);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        pointer.press (ctrl);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        for (int step = 1; step <= 10; ++step)
        {
            pointer.moveTo (from + (to - from) * step / 10);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        pointer.release (ctrl);
        // JUCE on X11 can leave the drag's last events in its display's queue,
        // unseen by the poll of the event loop, until more arrive: a round trip
        // to the server (a paint's completion check, a geometry query) reads
        // them off the socket. A user's pointer moves on; so does this one.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        pointer.moveTo (to + juce::Point<int> (1, 0));
    }

    void screenshot (const juce::String& name)
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable ("KVQ_SCREENSHOT_DIR", {});
        const auto area = editor->getScreenBounds();
        if (folder.isEmpty() || ! pointer.screenBounds().contains (area))
            return;

        const auto file = juce::File (folder).getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (pointer.grab (area), out);
    }
};
} // namespace

TEST_F (HostedEditor, OpensAtTheStoredScale)
{
    struct Case
    {
        double scale;
        int width, height;
    };
    for (auto c : { Case { 0.5, 666, 131 }, Case { 1.0, 1332, 262 }, Case { 2.0, 2664, 524 } })
    {
        setStoredValues ({ { "SCALE FACTOR", c.scale } });
        openEditor();
        EXPECT_TRUE (sizeBecomes (c.width, c.height)) << "scale " << c.scale << ": " << editor->getBounds().toString();

        if (pointer.screenBounds().contains (editor->getScreenBounds()))
            EXPECT_TRUE (panelHasPainted()) << "scale " << c.scale << " shows nothing at its centre";
        else
        {
            // The test command's screen holds the largest editor; a smaller one only skips the look.
            std::cout << "[ NOTE     ] the X screen " << pointer.screenBounds().toString() << " cannot hold "
                      << editor->getScreenBounds().toString() << ": not looked at\n";
        }

        screenshot ("hosted-editor-scale-" + juce::String (c.scale) + ".png");
        editor.reset();
    }
}

TEST_F (HostedEditor, TheCornerRescalesAndCtrlResets)
{
    openEditor();
    ASSERT_TRUE (sizeBecomes (1332, 262));
    ASSERT_TRUE (panelHasPainted());

    const auto corner = onScreen (1332 - 4, 262 - 4);
    dragOnScreen (corner, corner + juce::Point<int> (333, 0));
    EXPECT_TRUE (sizeBecomesWhileThePointerMoves (1665, 328, corner + juce::Point<int> (333, 0))) << editor->getBounds().toString();

    const auto newCorner = onScreen (1665 - 4, 328 - 4);
    dragOnScreen (newCorner, newCorner, true);
    EXPECT_TRUE (sizeBecomesWhileThePointerMoves (1332, 262, newCorner)) << editor->getBounds().toString();
    // The reset comes with the press: its release may still wait.
    EXPECT_TRUE (pointerHandledOverGain());
}

TEST_F (HostedEditor, TurningAKnobWithThePointerMovesTheHostParameter)
{
    openEditor();
    ASSERT_TRUE (sizeBecomes (1332, 262));
    ASSERT_TRUE (panelHasPainted());
    auto* gain = instance->getParameters()[gainIndex];
    const auto before = gain->getValue();

    // GAIN sits at (885, 60) of the unit panel, 117 wide, below the 25 px menu bar.
    const auto knob = onScreen (885.0f + 58.5f, 25.0f + 60.0f + 58.5f);
    dragOnScreen (knob, knob - juce::Point<int> (0, 80));

    EXPECT_TRUE (pumpUntil ([&] { return gain->getValue() > before + 0.01f; }))
        << "GAIN stayed at " << gain->getValue() << " (from " << before << ")";
    EXPECT_TRUE (pointerHandledOverGain());
    screenshot ("hosted-editor-knob-turned.png");
}

TEST_F (HostedEditor, AValueTypedIntoAKnobsValueBoxReachesTheHost)
{
    openEditor();
    ASSERT_TRUE (sizeBecomes (1332, 262));
    ASSERT_TRUE (panelHasPainted());
    auto* gain = instance->getParameters()[gainIndex];

    // A double-click on GAIN opens its value box for typing; GAIN runs from -8 to 8 dB.
    // Both clicks reach the server before the plug-in runs again, so they are a
    // double-click however long the plug-in takes meanwhile. They are sent once
    // the editor has seen the pointer over the knob (its value box shows), and
    // the keys once the box shows its text selected.
    const auto knob = onScreen (885.0f + 58.5f, 25.0f + 60.0f + 58.5f);
    const auto knobAndBox = juce::Rectangle<int> (885, 85, 117, 160) + editor->getScreenPosition();
    ASSERT_TRUE (pointerHandledOverGain()) << "GAIN's value box never showed under the pointer";
    for (int click = 0; click < 2; ++click)
    {
        pointer.press();
        pointer.release();
    }
    int selected = 0;
    ASSERT_TRUE (pumpWhileThePointerMoves (knob, [&] { return (selected = EditorPixels::selection (pointer.grab (knobAndBox))) > 100; }))
        << "GAIN's box never showed its text selected (" << selected << " pixels)";
    pointer.tapKey ("3");
    pointer.tapKey ("Return");

    EXPECT_TRUE (pumpWhileThePointerMoves (knob, [&] { return std::abs (gain->getValue() - 11.0f / 16.0f) < 1.0e-4f; }))
        << "GAIN is " << gain->getText (gain->getValue(), 100) << " dB after typing 3";
}

TEST_F (HostedEditor, ClosingWhileTheAnalyserRunsAndAFadeIsUnderwayIsSafe)
{
    setStoredValues ({ { "ANALYSER ON/OFF", true }, { "SNAPSHOT VISIBLE", true } });
    AudioRunning audio (*instance);

    for (int round = 0; round < 3; ++round)
    {
        openEditor();
        ASSERT_TRUE (pumpUntil ([&] { return editor->getHeight() > 262; })) << editor->getBounds().toString();
        // Moving over the chart and the snapshot strip starts fades; close at once.
        pointer.moveTo (onScreen (400, (float) editor->getHeight() - 100));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        pointer.moveTo (onScreen (600, 60));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        editor.reset();
    }

    SUCCEED() << "closed three times mid-fade with the analyser fed";
}

TEST_F (HostedEditor, ARestoreThatResizesTheOpenEditorAndAnImmediateCloseAreSafe)
{
    restoreResizeAndClose (20);
}

TEST_F (HostedEditor, ARestoreThatResizesTheOpenEditorAndAnImmediateCloseAreSafeWhileAudioRuns)
{
    AudioRunning audio (*instance);
    restoreResizeAndClose (20);
}

// A window manager's frames come and go while the host tells the editor of
// focus in and out, and the editor closes and opens meanwhile: the plug-in
// asks the server about windows that are gone, and the host's handler, which
// would end the host, must hear nothing of it.
TEST_F (HostedEditor, ClosingAndReopeningWhileFocusComesAndGoesReachesNoHostHandler)
{
    X11FocusChurn churn;
    ASSERT_TRUE (churn.isAvailable());
    X11ErrorRecorder host;

    for (int round = 0; round < 10; ++round)
    {
        openEditor();
        ASSERT_TRUE (pumpUntil ([&] { return editor->getWidth() > 10; })) << "round " << round;
        churn.setEmbedder ((unsigned long) editor->getPeer()->getNativeHandle());
        const auto until = churn.rounds() + 30;
        pumpUntil ([&] {
            host.reinstall();
            churn.allowRounds (churn.rounds() + 1);
            return churn.rounds() >= until;
        });
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        churn.setEmbedder (0);
    }

    const auto heard = host.othersThan ({ churn.display() });
    std::ostringstream first;
    for (size_t i = 0; i < std::min<size_t> (heard.size(), 5); ++i)
        first << "[error " << heard[i].errorCode << " on request " << heard[i].requestCode << "] ";
    EXPECT_TRUE (heard.empty()) << "the host's handler heard " << heard.size() << " errors, first " << first.str();
}
