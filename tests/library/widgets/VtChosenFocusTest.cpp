#include "library/widgets/VtChosenFocus.h"
#include "library/widgets/VtSlider.h"
#include "support/MessagePump.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Two knobs and an empty panel in a window that loses and regains focus around
// presses, as a host's window manager makes an embedded editor do, with keys
// sent as the window sends them. Nothing is pumped between the steps: on a
// busy machine the focus change, the press and the keys reach the window in
// one batch. Desktop windows: the test command's X server.
namespace
{
struct Knob : juce::VtSlider
{
    Knob()
    {
        setSliderStyle (RotaryHorizontalVerticalDrag); // a press alone moves nothing
        setTextBoxStyle (NoTextBox, false, 0, 0);
        setRange (0.0, 10.0, 1.0);
        setWantsKeyboardFocus (true);
    }
};

struct Area : juce::Component,
              juce::VtChosenFocus::Owner
{
    Area()
    {
        for (auto* c : { (Component*) &a, (Component*) &b, &panel })
            addAndMakeVisible (c);
        setBounds (100, 100, 300, 100);
        a.setBounds (0, 0, 80, 80);
        b.setBounds (100, 0, 80, 80);
        panel.setBounds (200, 0, 100, 100);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
    }

    ~Area() override { removeFromDesktop(); }

    juce::VtChosenFocus& chosenFocus() noexcept override { return chosen; }
    void focusOfChildComponentChanged (FocusChangeType cause) override
    {
        if (hasKeyboardFocus (true))
            chosen.focusCameIn (cause);
    }

    Knob a, b;
    juce::Component panel;
    juce::VtChosenFocus chosen { *this };
};

struct ChosenFocusCase
{
    const char* name;
    std::function<void (struct VtChosenFocusTest&)> between;
    double a, b; // the knobs after one Up
    friend std::ostream& operator<< (std::ostream& os, const ChosenFocusCase& c) { return os << c.name; }
};

struct VtChosenFocusTest : ::testing::TestWithParam<ChosenFocusCase>
{
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "focus needs a display";

        area = std::make_unique<Area>();
        // The window takes X focus once it is mapped.
        ASSERT_TRUE (kvqtest::pumpMessagesUntil ([this] {
            area->a.grabKeyboardFocus();
            return area->a.hasKeyboardFocus (false);
        }));
    }

    void press (juce::Component& c)
    {
        const auto at = area->getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
        // Far apart in time: no two presses make a double-click.
        for (auto mods : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
            peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                                     juce::MouseInputSource::defaultOrientation, (clock += 2000));
    }

    void key (int code) { peer().handleKeyPress (juce::KeyPress (code)); }
    // The host's window takes X focus, and gives it back.
    void focusLeaves() { peer().handleFocusLoss(); }
    void focusReturns() { peer().handleFocusGain(); }

    juce::ComponentPeer& peer() { return *area->getPeer(); }

    std::unique_ptr<Area> area;
    juce::int64 clock = juce::Time::currentTimeMillis();
};

TEST_P (VtChosenFocusTest, AKeyMovesTheControlTheUserChoseLast)
{
    press (area->a);
    ASSERT_TRUE (area->a.hasKeyboardFocus (false));

    GetParam().between (*this);
    key (juce::KeyPress::upKey);

    EXPECT_EQ (area->a.getValue(), GetParam().a) << "the knob not chosen moved";
    EXPECT_EQ (area->b.getValue(), GetParam().b);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Presses, VtChosenFocusTest, ::testing::Values (
    ChosenFocusCase { "B pressed while the host's window holds focus",
                      [] (VtChosenFocusTest& w) { w.focusLeaves(); w.press (w.area->b); w.focusReturns(); }, 0.0, 1.0 },
    ChosenFocusCase { "the panel pressed while the host's window holds focus: no control",
                      [] (VtChosenFocusTest& w) { w.focusLeaves(); w.press (w.area->panel); w.focusReturns(); }, 0.0, 0.0 },
    ChosenFocusCase { "the panel pressed: no control",
                      [] (VtChosenFocusTest& w) { w.press (w.area->panel); }, 0.0, 0.0 },
    ChosenFocusCase { "B pressed, then focus goes and comes back",
                      [] (VtChosenFocusTest& w) { w.press (w.area->b); w.focusLeaves(); w.focusReturns(); }, 0.0, 1.0 },
    ChosenFocusCase { "Tab to B, then focus goes and comes back",
                      [] (VtChosenFocusTest& w) { w.key (juce::KeyPress::tabKey); w.focusLeaves(); w.focusReturns(); }, 0.0, 1.0 },
    ChosenFocusCase { "focus goes and comes back",
                      [] (VtChosenFocusTest& w) { w.focusLeaves(); w.focusReturns(); }, 1.0, 0.0 }));
// clang-format on
} // namespace
