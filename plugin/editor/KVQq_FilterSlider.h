#pragma once

#include "plugin/editor/KVQq_Slider.h"

class KVQq_FilterSlider_LAF;

/** A frequency knob of the digital filter panel: it shows "100.0 Hz" or
    "1.5 kHz", turns the shared grip while dragged and dims its arc while its
    filter is off (it still works then). */
class KVQq_FilterSlider : public KVQq_Slider
{
public:
    static constexpr int sharedGripSlot = 0;

    ~KVQq_FilterSlider() override;

    void attach (KVQqParamsManager* store, const int& index) override;
    int getGripSlot() const override { return sharedGripSlot; }

    void setBypassed (bool);
    bool isBypassed() const noexcept { return bypassed; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void resized() override;
    void moved() override;

    /** "100.0 Hz", "1.0 kHz". */
    static juce::String frequencyText (double hz);

protected:
    void dragAnchored() override;
    float dragValue (float value) override { return (float) snapValue (value, absoluteDrag); }

private:
    void placeBox();

    KVQq_FilterSlider_LAF* filterLookAndFeel = nullptr;
    float pressY = 0.0f;
    float pendingPressY = 0.0f;
    bool bypassed = false;
};
