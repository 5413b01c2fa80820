#pragma once

#include "plugin/editor/DSP_SlopeSwitch.h"
#include "plugin/editor/KVQq_FilterSlider.h"
#include "plugin/editor/KVQq_FilterSlider_LAF.h"

/** The plate of the plug-in's own high-pass and low-pass filters: each with a
    frequency knob and an off / 12 / 24 dB/oct switch. A knob's arc dims while
    its filter is off. The plate's picture is rendered once per process (cache
    id 1) and shared by every panel. */
class KVQq_DigitalHpfPanel : public juce::Component,
                             public juce::VtParamsManager::AutomatableParamListener
{
public:
    static constexpr juce::int64 backgroundId = 1;

    KVQq_DigitalHpfPanel();
    ~KVQq_DigitalHpfPanel() override;

    void attachKnobs (KVQqParamsManager* store);
    void attach (KVQqParamsManager* store);
    /** Skews the HPF knob so that this frequency sits at mid travel. */
    void setHpfMidFrequency (float hz);
    void setLimitedEdition (bool limitedEdition);
    /** The parameter behind a component of the panel, -1 for none; the slope
        switches stand for their filters' engage parameters. */
    int getControlParameterIndex (const juce::Component* c) const;

    KVQq_FilterSlider& getHpfKnob() noexcept { return hpfKnob; }
    KVQq_FilterSlider& getLpfKnob() noexcept { return lpfKnob; }
    DSP_SlopeSwitch& getHpfSlopeSwitch() noexcept { return hpfSlopeSwitch; }
    DSP_SlopeSwitch& getLpfSlopeSwitch() noexcept { return lpfSlopeSwitch; }
    KVQq_FilterSlider_LAF& getFilterLookAndFeel() noexcept { return filterLookAndFeel; }
    const juce::Image& getBackground() const noexcept { return background; }
    /** The plate's picture for a panel of this size, at twice its size. */
    static juce::Image renderBackground (int width, int height);

    void paint (juce::Graphics&) override;
    void resized() override;
    void automatableParamChanged (int index, float value) override;

private:
    void followEngage();

    KVQqParamsManager* manager = nullptr;
    KVQq_FilterSlider_LAF filterLookAndFeel;
    KVQq_FilterSlider hpfKnob;
    DSP_SlopeSwitch hpfSlopeSwitch { 1, 3 };
    KVQq_FilterSlider lpfKnob;
    DSP_SlopeSwitch lpfSlopeSwitch { 1, 3 };
    juce::Image background;
    juce::VtViewRefresh refresh { [this] { followEngage(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQq_DigitalHpfPanel)
};
