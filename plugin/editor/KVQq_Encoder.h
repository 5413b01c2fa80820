#pragma once

#include "plugin/editor/BoostCurvePictogram.h"
#include "plugin/editor/KVQq_EncoderLabel.h"
#include "plugin/editor/KVQq_Slider.h"

class KVQq_LAF;

/** A knob of the unit panel. Besides the knob base it shows a caption, turns
    its textured face with the hand (independent of the value, which the lit
    scale dot shows), follows QUANTIZE KNOBS with its own wheel law, and for
    HI BOOST CURVE carries the two curve pictograms.

    In quantised mode small wheel movements add up until they reach the next
    detent. The sum restarts when the direction changes and never grows past
    an end of the range, so the first notch back always counts. Turning the
    mode on writes every value that snapping moved, since JUCE re-snaps a
    slider's value silently when its range changes. */
class KVQq_Encoder : public KVQq_Slider
{
public:
    KVQq_Encoder();
    ~KVQq_Encoder() override;

    void attach (KVQqParamsManager* store, const int& index) override;
    void addToParent (juce::Component& parent, const bool& visible) override;
    float wheelValueDelta (float currentValue, float wheelDelta) override;
    void createCompanions() override;
    int getGripSlot() const override { return gripSlot; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    void resized() override;
    void moved() override;
    void nonAutomatableParamChanged (int index, const juce::var& value) override;

    KVQq_EncoderLabel& getCaption() noexcept { return caption; }
    BoostCurveNarrow* getNarrowPictogram() const noexcept { return narrow.get(); }
    BoostCurveWide* getWidePictogram() const noexcept { return wide.get(); }
    bool isQuantised() const noexcept { return quantised; }
    float getWheelFactor() const noexcept { return wheelFactor; }

protected:
    void dragAnchored() override;

private:
    void applyQuantise (bool on, bool writeSnapped);
    void place();

    int gripSlot = -1;
    bool gripRegistered = false;
    KVQq_LAF* productLookAndFeel = nullptr;
    float gripAnchorY = 0.0f;
    float pressY = 0.0f;
    KVQq_EncoderLabel caption { *this };
    std::unique_ptr<BoostCurveNarrow> narrow;
    std::unique_ptr<BoostCurveWide> wide;
    bool pictogramsCreated = false;
    float wheelFactor = 1.0f;
    juce::NormalisableRange<double> knobRange { 0.0, 1.0 };
    float wheelAccumulator = 0.0f;
    bool quantised = false;
    juce::VtViewRefresh quantiseRefresh;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQq_Encoder)
};
