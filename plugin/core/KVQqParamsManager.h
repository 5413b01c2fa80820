#pragma once

#include <JuceHeader.h>
#include "library/params/VtParamsManager.h"
#include "library/params/ThreadBarierNonAutomatableParameter.h"
#include "plugin/core/AutomatableParamIndex.h"
#include "plugin/core/NonAutomatableParamIndex.h"

/** The product's parameter store: the 19 automatable parameters with their host
    parameters, the 57 non-automatable values with one cross-thread setter each,
    and the lookups (kinds, ranges, defaults, texts, switch maps) that every
    control, the chart, the signal path and the unit bridge read. */
class KVQqParamsManager : public juce::VtParamsManager
{
public:
    enum ParameterKind { continuousKind = 0, choiceKind = 1, boolKind = 2 };

    explicit KVQqParamsManager (juce::AudioProcessor* processor);
    ~KVQqParamsManager() override;

    //==============================================================================
    void setAutomatableValue (AutomatableParamListener* source, int index, float value) override;
    void setNonAutomatableValue (NonAutomatableParamListener* source, int index, juce::var value) override;

    /** The cross-thread setter of a non-automatable index, or nullptr. */
    juce::ThreadBarierNonAutomatableParameter* getSetter (int index) const   { return setters[index]; }

    //==============================================================================
    // Automatable parameter set
    static int getParameterKind (int index);
    static int getVersionHint (int index);
    static double getDefaultValue (int index);
    static juce::StringArray getChoiceTexts (int index);
    static juce::NormalisableRange<double> getKnobRange (int index, bool quantized);
    /** Follows QUANTIZE KNOBS for the unit's knobs. */
    juce::NormalisableRange<double> getParameterRange (int index) const;
    juce::NormalisableRange<double> getPhysicalRange (int index) const;
    static float switchIndexToValue (int position, int index);
    static int valueToSwitchIndex (int index, float physicalValue);
    float getSwitchValue (int index) const;

    // Non-automatable value set
    static juce::var getNonAutomatableDefault (int index);
    static juce::NormalisableRange<double> getNonAutomatableRange (int index);

    /** A range over a sorted table of detents in tenths of a knob position. */
    static juce::NormalisableRange<double> makeDetentRange (std::vector<int> tenths);

private:
    juce::AudioProcessor* processor;
    juce::OwnedArray<juce::ThreadBarierNonAutomatableParameter> setters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQqParamsManager)
};
