#include "plugin/chart/HandleValueTextBox.h"
#include "plugin/editor/SliderValueTextBox.h"
#include "support/MessagePump.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// An open value box in a window that loses and regains focus around the click
// that opened it, as a host's window manager makes an embedded editor do: on
// regaining it JUCE hands focus back to the control that had it before (the
// knob), and the box must take it back so that the typed value reaches it.
// Desktop windows: the test command's X server.
namespace
{
struct BoxCase
{
    const char* name;
    std::function<std::unique_ptr<juce::Label>()> make;
    friend std::ostream& operator<< (std::ostream& os, const BoxCase& c) { return os << c.name; }
};

struct BoxWindow : juce::Component
{
    explicit BoxWindow (std::unique_ptr<juce::Label> label) : box (std::move (label))
    {
        knob.setWantsKeyboardFocus (true);
        box->setEditable (true);
        addAndMakeVisible (knob);
        addAndMakeVisible (*box);
        setBounds (100, 100, 200, 80);
        knob.setBounds (0, 0, 80, 80);
        box->setBounds (100, 20, 80, 24);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
    }

    ~BoxWindow() override { removeFromDesktop(); }

    juce::Component knob;
    std::unique_ptr<juce::Label> box;
};

// The desktop's focus listeners are told asynchronously: a message posted after
// the change runs after them.
void runPendingFocusCallbacks()
{
    bool ran = false;
    juce::MessageManager::callAsync ([&ran] { ran = true; });
    ASSERT_TRUE (kvqtest::pumpMessagesUntil ([&ran] { return ran; }));
}

struct ValueBoxFocusKeeperTest : ::testing::TestWithParam<BoxCase>
{
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "focus needs a display";

        window = std::make_unique<BoxWindow> (GetParam().make());
        // The window takes X focus once it is mapped.
        ASSERT_TRUE (kvqtest::pumpMessagesUntil ([this] {
            window->knob.grabKeyboardFocus();
            return window->knob.hasKeyboardFocus (false);
        }));
    }

    // The press that opens the box: the host's window takes focus, the box
    // opens, and the editor's window gets focus back.
    juce::TextEditor* openBoxAroundAFocusRoundTrip()
    {
        auto* peer = window->getPeer();
        peer->handleFocusLoss();
        window->box->showEditor();
        peer->handleFocusGain();
        return window->box->getCurrentTextEditor();
    }

    std::unique_ptr<BoxWindow> window;
};

TEST_P (ValueBoxFocusKeeperTest, AnOpenBoxTakesFocusBackAndGetsTheTypedValue)
{
    auto* editor = openBoxAroundAFocusRoundTrip();
    ASSERT_NE (editor, nullptr);
    // Focus listeners are told asynchronously, and the X server's own focus
    // events may hand focus to the knob again meanwhile: wait for the box.
    ASSERT_TRUE (kvqtest::pumpMessagesUntil ([editor] { return editor->hasKeyboardFocus (false); }))
        << "the knob has it: " << window->knob.hasKeyboardFocus (false);

    // Typed where the keys go; the box takes the value once Enter's message runs.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    focused->keyPressed (juce::KeyPress ('3', {}, '3'));
    focused->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (kvqtest::pumpMessagesUntil ([this] { return window->box->getCurrentTextEditor() == nullptr; }));
    EXPECT_EQ (window->box->getText(), juce::String ("3"));
}

TEST_P (ValueBoxFocusKeeperTest, AClosedBoxLeavesFocusWhereItGoes)
{
    ASSERT_NE (openBoxAroundAFocusRoundTrip(), nullptr);
    window->box->hideEditor (true);

    window->knob.grabKeyboardFocus();
    runPendingFocusCallbacks();
    EXPECT_TRUE (window->knob.hasKeyboardFocus (false));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Boxes, ValueBoxFocusKeeperTest, ::testing::Values (
    BoxCase { "knob value box",  [] { return std::unique_ptr<juce::Label> (new SliderValueTextBox()); } },
    BoxCase { "chart value box", [] { return std::unique_ptr<juce::Label> (new HandleValueTextBox()); } }));
// clang-format on
}
