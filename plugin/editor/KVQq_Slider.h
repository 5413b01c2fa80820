#pragma once

#include <JuceHeader.h>
#include "library/processor/VtClock.h"
#include "library/editor/VtOpenGestures.h"
#include "library/widgets/VtSlider.h"
#include "library/widgets/VtViewRefresh.h"
#include "plugin/editor/SliderValueTextBox.h"
#include <functional>

class KVQqParamsManager;

/** Base of the product's rotary knobs: binds a knob to one automatable
    parameter of the store and implements the knob interaction.

    - Drag: moving up raises the value; 500 px of travel cover the range,
      2000 px with the fine key. The anchors follow the pointer at the range
      ends, so reversing after an overshoot moves at once, and changing the fine
      key mid-drag re-anchors instead of jumping.
    - A press with the reset key alone restores the parameter's default inside
      a gesture and ignores the rest of that press.
    - Wheel and arrow keys step the proportion; a double-click opens the value
      box for typing.
    - Hover writes the hint id, the parameter's highlight bit and its band id;
      a press writes the dragged band id; holding a knob of an EQ band for
      200 ms (on the replaceable clock) starts the audition of that band while
      AUDITING OPTION is on, and the release ends it.

    Store writes of the knob's own value name the knob as source; the hover,
    press and audition values are written without source so that every view,
    this knob included, hears them. Store notifications from another thread (a
    host restoring state) never touch the component: the knob re-reads the
    store on the message thread.
*/
class KVQq_Slider : public juce::VtSlider,
                    public juce::Label::Listener,
                    public juce::VtParamsManager::AutomatableParamListener,
                    public juce::VtParamsManager::NonAutomatableParamListener,
                    public juce::Timer
{
public:
    static constexpr int auditionHoldMs = 200;

    KVQq_Slider();
    ~KVQq_Slider() override;

    /** Binds the knob to an automatable index of store (which must outlive it). */
    virtual void attach (KVQqParamsManager* store, const int& index);
    /** Adds the knob and its value box to parent; the parent also receives the
        knob's mouse events. */
    virtual void addToParent (juce::Component& parent, const bool& visible);
    /** Sets the knob as one edit of the user's (a typed value, a key, a wheel
        notch, a click on a pictogram): inside a gesture of its own. */
    void setValueAsOneEdit (double newValue);
    /** The value change of one wheel notch of size wheelDelta. */
    virtual float wheelValueDelta (float currentValue, float wheelDelta);
    /** Builds controls that belong to the knob; called at the end of attach. */
    virtual void createCompanions() {}

    /** The grip slot of the product look-and-feel, -1 for none. */
    virtual int getGripSlot() const { return -1; }

    int getParameterIndex() const noexcept { return parameterIndex; }
    int getAuditionBand() const noexcept { return auditionBand; }
    int getHighlightBit() const noexcept { return highlightBit; }
    float getDefaultValue() const noexcept { return defaultValue; }
    SliderValueTextBox& getValueBox() noexcept { return valueBox; }

    /** The product editor sets these from the host's plug-in format. */
    void setModifiers (int resetModifiers, int fineModifiers) noexcept;
    /** Gives the slider a range. It hides juce::Slider's setter, which hands
        no range back, so that every range the knob gets (the encoders'
        quantising, the filter knob's skew) is the one its keys and wheel step. */
    void setNormalisableRange (juce::NormalisableRange<double> newRange);
    void setClock (const juce::VtClock& newClock) { clock = &newClock; }

    /** Writes FILTER AUDITION: true starts the audition of the knob's band
        when AUDITING OPTION is on, false ends it. Set by attach. */
    std::function<void (bool)> onAudition = [] (bool) {};

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool hitTest (int x, int y) override;
    bool editKeyPressed (const juce::KeyPress&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void resized() override;
    void moved() override;
    void valueChanged() override;
    double getResetValue() override { return defaultValue; }

    void labelTextChanged (juce::Label*) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void automatableParamChanged (int index, float value) override;
    void nonAutomatableParamChanged (int index, const juce::var& value) override;
    void timerCallback() override;

protected:
    /** A normal (not reset) press anchored a drag. */
    virtual void dragAnchored() {}
    /** A drag step of delta (half-pixels up, fine factor applied). */
    virtual void dragStepped (float /*delta*/) {}
    /** The value a drag step sets; the filter knobs pass it through the snap. */
    virtual float dragValue (float value) { return value; }

    KVQqParamsManager* getStore() const noexcept { return store; }
    /** The gestures this knob has open, for writes of its own outside a drag. */
    juce::VtOpenGestures& getGestures() noexcept { return gestures; }
    /** The wheel travel of an event, 0 for one to ignore: a repeat of the last
        event (it reaches the knob again through a child), one with a button
        held, or no travel. */
    float takeWheelDelta (const juce::MouseEvent&, const juce::MouseWheelDetails&);
    /** Exactly the fine-adjust key is held. */
    bool isFineDrag (const juce::ModifierKeys& mods) const noexcept { return keyboardModifiers (mods) == fineModifier; }

private:
    bool isBound() const noexcept { return store != nullptr; }
    void writeNonAutomatable (int index, int value);
    void applyStoreValue (float value);
    void applyHighlight (const juce::var& value);
    void refreshFromStore();
    void placeValueBox();
    void beginDrag();
    void endDrag();
    void reanchor();
    int keyboardModifiers (const juce::ModifierKeys& mods) const noexcept;

    KVQqParamsManager* store = nullptr;
    int parameterIndex = -1;
    int auditionBand = -1;
    int highlightBit;
    SliderValueTextBox valueBox;
    juce::NormalisableRange<double> currentRange { 0.0, 10.0 }; // what the slider was last given
    juce::int64 lastWheelTime = 0;
    float anchorValue = 0.0f;
    float anchorY = 0.0f;
    float currentY = 0.0f;
    float defaultValue = 100.0f;
    float fineFactor = 0.25f;
    bool fineActive = false;
    bool altActive = false;
    bool resetClick = false;
    int resetModifier = juce::ModifierKeys::ctrlModifier;
    int fineModifier = juce::ModifierKeys::shiftModifier;
    juce::Font regularFont, boldFont;
    bool textRefreshed = false;

    // What must be undone if the knob goes away mid-press.
    juce::VtOpenGestures gestures { nullptr, this };
    bool auditionStarted = false;

    const juce::VtClock* clock = &juce::VtClock::monotonic();
    double holdStart = 0.0;
    juce::Component::SafePointer<juce::Component> mouseListeningParent;
    juce::VtViewRefresh refresh { [this] { refreshFromStore(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQq_Slider)
};
