#pragma once

#include "plugin/editor/KVQ_FFT_SliderValueLabel.h"
#include "plugin/shared/UiLook.h"
#include "plugin/editor/SliderDescLabel.h"

#include <optional>

/** A knob of the analyser settings window with its own gestures and the
    labels it places around itself: a caption above, scale labels on an arc
    (each selects its value when clicked) and an editable value label below,
    shown while the mouse is over the knob.

    Vertical drags cover the range in 250 px (slower by the fine factor while
    the fine modifiers are held); the wheel moves at least one interval per
    event. A press matching the reset modifiers sets the reset value. A
    modifier mask matches when the event's keys, mouse buttons left out, are
    exactly the mask. Message thread only. */
class KVQ_FFT_Slider : public juce::Slider,
                       public juce::Label::Listener
{
public:
    KVQ_FFT_Slider();
    ~KVQ_FFT_Slider() override;

    /** Adds the caption, the scale labels, the knob and (hidden) the value
        label to parent. */
    void addToParent (juce::Component& parent);
    /** Places the knob and its labels and renders the knob's images. */
    virtual void setKnobBounds (const int& x, const int& y, const int& width, const int& height) = 0;
    virtual void setTransformForAll (const juce::AffineTransform&) = 0;
    void setFineFactor (float factor) noexcept { fineFactor = factor; }
    /** Takes a value from outside (the store) without notifying anyone and
        updates the value label. */
    void showValue (double newValue);

    /** Gesture modifier masks (juce::ModifierKeys flags); the menu bar hands
        on the editor's. */
    int resetModifiers = juce::ModifierKeys::ctrlModifier;
    int fineModifiers = juce::ModifierKeys::shiftModifier;

    juce::Label& getValueLabel() noexcept { return valueLabel; }
    juce::Label& getCaption() noexcept { return caption; }
    int getNumScaleLabels() const noexcept { return scaleLabels.size(); }
    KVQ_FFT_SliderValueLabel& getScaleLabel (int i) { return *scaleLabels.getUnchecked (i); }
    bool showsValueLabel() const noexcept { return showValueLabel; }
    float getResetValue() const noexcept { return resetValue; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void valueChanged() override;
    void labelTextChanged (juce::Label*) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    /** Whether keys, mouse buttons left out, are exactly mask. */
    static bool matches (const juce::ModifierKeys& keys, int mask) noexcept;

protected:
    /** The drag continues from the latest position and value. */
    void reAnchor();
    /** The value the label shows, or refreshes it after a refused text. */
    void refreshValueLabel();

    juce::Label valueLabel;
    bool showValueLabel = true;
    SliderDescLabel caption;
    juce::OwnedArray<KVQ_FFT_SliderValueLabel> scaleLabels;
    juce::Colour scaleLabelColour { UiPalette::captionGrey() };
    std::optional<juce::Time> lastWheelTime;
    juce::Colour valueLabelTextColour { UiPalette::ink() };
    float anchorValue = 0.0f;
    float anchorY = 0.0f;
    float lastDragY = 0.0f;
    float resetValue = 0.0f;
    float fineFactor = 1.0f;
    bool fineHeld = false;
    bool altHeld = false;
    bool dragSuppressed = false;
    bool valueChangeSeen = false;

    JUCE_DECLARE_NON_COPYABLE (KVQ_FFT_Slider)
};
