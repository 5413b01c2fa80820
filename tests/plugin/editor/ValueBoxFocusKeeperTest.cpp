#include "plugin/chart/HandleValueTextBox.h"
#include "plugin/editor/SliderValueTextBox.h"
#include "library/widgets/VtChosenFocus.h"
#include "support/MessagePump.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// An open value box in a window that loses and regains focus around the click
// that opened it, as a host's window manager makes an embedded editor do: on
// regaining it JUCE hands focus back to the control that had it before (the
// knob), and the typed value must still reach the box. The keys come in the
// same batch as the focus, as they do on a busy machine: nothing is pumped
// between them. Desktop windows: the test command's X server.
namespace
{
struct BoxCase
{
    const char* name;
    std::function<std::unique_ptr<juce::Label>()> make;
    friend std::ostream& operator<< (std::ostream& os, const BoxCase& c) { return os << c.name; }
};

struct BoxWindow : juce::Component,
                   juce::VtChosenFocus::Owner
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

    juce::VtChosenFocus& chosenFocus() noexcept override { return chosen; }
    void focusOfChildComponentChanged (FocusChangeType cause) override
    {
        if (hasKeyboardFocus (true))
            chosen.focusCameIn (cause);
    }

    juce::Component knob;
    std::unique_ptr<juce::Label> box;
    juce::VtChosenFocus chosen { *this };
};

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

    void typeAsTheWindowDoes (const juce::KeyPress& key) { window->getPeer()->handleKeyPress (key); }

    std::unique_ptr<BoxWindow> window;
};

TEST_P (ValueBoxFocusKeeperTest, AnOpenBoxGetsTheValueTypedRightAfterFocusCameBack)
{
    auto* editor = openBoxAroundAFocusRoundTrip();
    ASSERT_NE (editor, nullptr);

    typeAsTheWindowDoes (juce::KeyPress ('3', {}, '3'));
    typeAsTheWindowDoes (juce::KeyPress (juce::KeyPress::returnKey));

    // The box takes the value once Enter's message runs.
    EXPECT_TRUE (kvqtest::pumpMessagesUntil ([this] { return window->box->getCurrentTextEditor() == nullptr; }))
        << "the box is still open; the knob has focus: " << window->knob.hasKeyboardFocus (false);
    EXPECT_EQ (window->box->getText(), juce::String ("3"));
}

TEST_P (ValueBoxFocusKeeperTest, AClosedBoxLeavesFocusWhereItGoes)
{
    ASSERT_NE (openBoxAroundAFocusRoundTrip(), nullptr);
    window->box->hideEditor (true);

    window->knob.grabKeyboardFocus();
    EXPECT_TRUE (kvqtest::pumpMessagesUntil ([this] { return window->knob.hasKeyboardFocus (false); }));
    window->getPeer()->handleFocusLoss();
    window->getPeer()->handleFocusGain();
    EXPECT_TRUE (window->knob.hasKeyboardFocus (false)) << "focus went back to a closed box";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Boxes, ValueBoxFocusKeeperTest, ::testing::Values (
    BoxCase { "knob value box",  [] { return std::unique_ptr<juce::Label> (new SliderValueTextBox()); } },
    BoxCase { "chart value box", [] { return std::unique_ptr<juce::Label> (new HandleValueTextBox()); } }));
// clang-format on
}
