/*
 * Shows stored analyser settings as dials and buttons and writes the user's changes back to the
 * parameter store. The constructor loads the stored values silently, then attaches handlers that
 * all end in write, which skips values the store already holds. Power also travels the other way:
 * a store notification updates the button, through an async update when it comes from another
 * thread. Layout multiplies fixed design coordinates by the stored GUI scale. The window holds the
 * panel as a member and deletes itself after closing.
 */
#include "library/analysis/VT_FFT_SettingsComponent.h"
#include "library/processor/VtMessageThread.h"

namespace juce
{

namespace
{
struct RotarySpec
{
    double min, max, step;
    const char* suffix;
};

// Has to run before a stored value is set, because a slider clamps its value to the range in force
// at that moment.
void setUpRotary (Slider& s, RotarySpec spec)
{
    s.setSliderStyle (Slider::RotaryHorizontalVerticalDrag);
    s.setRange (spec.min, spec.max, spec.step);
    s.setTextValueSuffix (spec.suffix);
}
}

VT_FFT_SettingsComponent::VT_FFT_SettingsComponent (VtParamsManager& store, Indices b, int scaleIdx, bool withChannelButtons)
    : manager (&store), bound (b), scaleIndex (scaleIdx)
{
    setUpRotary (rotary1, { 0.0, 1.0, 0.01, "" });
    setUpRotary (rotary2, { 0.0, 13.0, 1.0, "" });
    setUpRotary (rotary3, { 12.0, 144.0, 1.0, " dB" });
    setUpRotary (rotary4, { -6.0, 6.0, 0.1, " dB/oct" });

    // Controls show the stored values first, then write what the user changes.
    auto stored = [this] (int index) { return index >= 0 ? manager->getNonAutomatableValue (index) : var(); };
    // An unbound index reads as an empty var, which converts to false or 0; the depth dial then
    // shows 12, the low end of its range.
    powerButton.setToggleState ((bool) stored (bound.power), dontSendNotification);
    rotary1.setValue ((double) stored (bound.speed), dontSendNotification);
    rotary2.setValue ((double) stored (bound.fftSizeIndex), dontSendNotification);
    belowRotary2.setToggleState ((bool) stored (bound.barsStyle), dontSendNotification);
    rotary3.setValue ((double) stored (bound.depth), dontSendNotification);
    rotary4.setValue ((double) stored (bound.tilt), dontSendNotification);

    // Attached after loading, so filling the controls cannot write anything back to the store.
    powerButton.onClick = [this] { writePower (powerButton.getToggleState()); };
    rotary1.onValueChange = [this] { writeSpeed ((float) rotary1.getValue()); };
    // The dial moves in steps of 1, so the cast to int loses nothing.
    rotary2.onValueChange = [this] { writeFftSizeIndex ((int) rotary2.getValue()); };
    belowRotary2.onClick = [this] { writeBarsStyle (belowRotary2.getToggleState()); };
    rotary3.onValueChange = [this] { writeDepth ((float) rotary3.getValue()); };
    rotary4.onValueChange = [this] { writeTilt ((float) rotary4.getValue()); };

    if (withChannelButtons)
    {
        const char* names[] { "Left group", "Right group", "Both" };
        std::unique_ptr<TextButton>* buttons[] { &bottomButton1, &bottomButton2, &bottomButton3 };

        for (int i = 0; i < 3; ++i)
        {
            auto& button = *buttons[i];
            button = std::make_unique<TextButton> (names[i]);
            button->setClickingTogglesState (true);
            button->setRadioGroupId (1);
            // The button's position is the stored mode: a stored 2 lights "Both", and a value
            // outside 0..2 lights none.
            button->setToggleState ((int) stored (bound.channels) == i, dontSendNotification);
            button->onClick = [this, i] { writeChannels (i); };
        }
    }

    // The three bottom entries are null when the panel was made without channel buttons.
    for (auto* c : std::initializer_list<Component*> { &powerButton, &rotary1, &rotary2, &belowRotary2, &rotary3, &rotary4,
                                                       bottomButton1.get(), bottomButton2.get(), bottomButton3.get(), &title })
        if (c != nullptr)
            addAndMakeVisible (c);

    // Power is the one value followed after construction; the other controls read the store once,
    // above.
    if (bound.power >= 0)
        manager->addNonAutomatableListener (this, bound.power, true);

    // The scale is read before the size is worked out from it, and the children are already added
    // when setSize triggers the layout.
    readScale();
    setSize (getSizeForScale (scale).getWidth(), getSizeForScale (scale).getHeight());
}

VT_FFT_SettingsComponent::~VT_FFT_SettingsComponent()
{
    // An update still queued must not reach handleAsyncUpdate once the panel is going away.
    cancelPendingUpdate();
    setLookAndFeel (nullptr);

    if (bound.power >= 0)
        manager->removeNonAutomatableListener (this, bound.power);
}

Slider& VT_FFT_SettingsComponent::getRotary (int number)
{
    // Numbers count from 1 and are clamped, so 0 gives the first dial and 9 the fourth.
    Slider* rotaries[] { &rotary1, &rotary2, &rotary3, &rotary4 };
    return *rotaries[jlimit (1, 4, number) - 1];
}

TextButton* VT_FFT_SettingsComponent::getBottomButton (int number)
{
    std::unique_ptr<TextButton>* buttons[] { &bottomButton1, &bottomButton2, &bottomButton3 };
    // Unlike getRotary, a number outside 1..3 gives nullptr, as does a panel built without channel
    // buttons.
    return isPositiveAndBelow (number - 1, 3) ? buttons[number - 1]->get() : nullptr;
}

//==============================================================================
void VT_FFT_SettingsComponent::write (int index, const var& value, bool anyIndex)
{
    if (! anyIndex && index <= 0)
        return;

    // This test also ends the circle in which a store notification sets the power button, whose
    // click handler writes the same value again.
    if (manager->getNonAutomatableValue (index) == value)
        return;

    manager->setNonAutomatableValue (nullptr, index, value);
}

void VT_FFT_SettingsComponent::nonAutomatableParamChanged (int index, const var& value)
{
    if (index != bound.power)
        return;

    // A host restoring state may notify from its own thread: the button is
    // touched on the message thread only, from a fresh read of the store.
    if (! VtMessageThread::isCurrent())
    {
        // Notifications that arrive before the message loop gets to run merge into one update. The
        // value is not carried along, so the latest stored state wins.
        triggerAsyncUpdate();
        return;
    }

    // Sending the notification runs the button's onClick and so writePower; write drops the echo
    // once the store holds the value.
    powerButton.setToggleState ((bool) value, sendNotification);
}

void VT_FFT_SettingsComponent::handleAsyncUpdate()
{
    powerButton.setToggleState ((bool) manager->getNonAutomatableValue (bound.power), sendNotification);
}

//==============================================================================
void VT_FFT_SettingsComponent::readScale()
{
    // Without a scale index the scale stays at the design value of 1.5, which makes the layout
    // factor 1.
    if (scaleIndex < 0)
        return;

    // A scale that cannot size anything keeps the last good one.
    const auto stored = (double) manager->getNonAutomatableValue (scaleIndex);
    if (std::isfinite (stored) && stored > 0.0)
        scale = (float) stored;
}

Rectangle<int> VT_FFT_SettingsComponent::getSizeForScale (float s)
{
    const auto a = s / designScale;
    // Fractions are cut off: scale 1.5 gives 965 x 330, and scale 0.75 gives 482 x 165, from 482.5
    // and 165.
    return { 0, 0, (int) (965.0f * a), (int) (330.0f * a) };
}

void VT_FFT_SettingsComponent::resized()
{
    // Read again on each layout, so a changed scale takes effect at the next resize. Apart from
    // the bottom row's height, positions follow this scale and not the component's actual size.
    readScale();
    const auto a = scale / designScale;
    auto box = [a] (float x, float y, float w, float h) {
        return Rectangle<int> ((int) (x * a), (int) (y * a), (int) (w * a), (int) (h * a));
    };

    title.setBounds (box (40.0f, 8.0f, 400.0f, 36.0f));
    powerButton.setBounds (box (40.0f, 53.0f, 120.0f, 150.0f));

    Slider* rotaries[] { &rotary1, &rotary2, &rotary3, &rotary4 };
    for (int k = 1; k <= 4; ++k)
    {
        auto& r = *rotaries[k - 1];
        // Columns are 190 design units apart, with the power button in column 0: the dials start
        // at 230, 420, 610 and 800, and the last ends at 925 of 965.
        r.setBounds (box (40.0f + (float) k * 190.0f, 53.0f, 125.0f, 150.0f));
        r.setTextBoxStyle (Slider::TextBoxBelow, false, (int) (125.0f * a), (int) (30.0f * a));
        r.setTextBoxIsEditable (true);
    }

    const auto r2 = rotary2.getBounds();
    // Centres the 120 wide toggle under the 125 wide dial: at scale 1.5 that is 420 + 2.5, cut to
    // 422. Its top at 213 lies 10 below the dial's lower edge.
    belowRotary2.setBounds ((int) ((float) r2.getX() + ((float) r2.getWidth() - 120.0f * a) / 2.0f),
                            (int) (213.0f * a), (int) (120.0f * a), (int) (50.0f * a));

    // The three buttons are created together, so the first one answers for all.
    if (bottomButton1 != nullptr)
    {
        TextButton* buttons[] { bottomButton1.get(), bottomButton2.get(), bottomButton3.get() };
        // Measured from the real bottom edge: at the design size the row spans 280 to 320, which
        // leaves a margin of 10.
        const auto y = (float) getHeight() - 50.0f * a;
        const float xs[] { 15.0f, 139.0f, 263.0f };

        for (int i = 0; i < 3; ++i)
            if (buttons[i] != nullptr)
                buttons[i]->setBounds ((int) (xs[i] * a), (int) y, (int) (120.0f * a), (int) (40.0f * a));
    }
}

//==============================================================================
VT_FFT_SettingsWindow::VT_FFT_SettingsWindow (VtParamsManager& store, VT_FFT_SettingsComponent::Indices bound, int scaleIndex)
    : DocumentWindow ("Analyser Settings", Colour (0xff1b2026), DocumentWindow::closeButton),
      panel (store, bound, scaleIndex)
{
    setUsingNativeTitleBar (false);
    // The panel is a member, so the window must not own it; true makes the window take the panel's
    // size and follow it.
    setContentNonOwned (&panel, true);
    setWantsKeyboardFocus (true);
}

VT_FFT_SettingsWindow::~VT_FFT_SettingsWindow()
{
    // Members are destroyed before the base class, so the panel is detached while both still
    // exist.
    clearContentComponent();
}

bool VT_FFT_SettingsWindow::keyPressed (const KeyPress& key)
{
    const auto mods = key.getModifiers();

    // The key code alone ignores modifiers, hence the separate test; Escape with Shift, Ctrl or
    // Alt is left unhandled.
    if (key.getKeyCode() == KeyPress::escapeKey && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()))
    {
        closeButtonPressed();
        return true;
    }

    return false;
}

void VT_FFT_SettingsWindow::closeButtonPressed()
{
    // Deleting the window inside its own key or button callback would pull the
    // component out from under the code still running; it goes once that returns.
    setVisible (false);
    // The window must have been created with new. The safe pointer turns null if the window is
    // deleted before the callback runs, and deleting null does nothing, so closing twice is
    // harmless too.
    MessageManager::callAsync ([safe = Component::SafePointer<VT_FFT_SettingsWindow> (this)] {
        delete safe.getComponent();
    });
}

} // namespace juce
