#pragma once

#include "library/params/VtDawParameter.h"

namespace juce
{

/** A VtDawParameter for hosts and wrappers that address parameters by a string
    ID and read JUCE's parameter attributes (label, category, automatable,
    inverted).

    The value, the host writes, the store link and the texts are those of a
    VtDawParameter held inside, so the two cannot drift apart; this class only
    answers for the host's view of its identity, and is always a meta parameter.
    A store that is handed one reaches the holder through getValueHolder() for
    the initial value, quiet restores and host writes waiting for the message
    thread, exactly as it does a VtDawParameter. The holder's label is the
    attributes' label, so typed text may end with it.
*/
class VtDawParameter232P : public AudioProcessorParameterWithID,
                           public VtParamsManager::AutomatableParamListener
{
public:
    VtDawParameter232P (VtParamsManager* store, int index, const ParameterID& parameterID,
                        const String& name, NormalisableRange<double> range, float defaultValue,
                        const AudioProcessorParameterWithIDAttributes& attributes = {});

    //==============================================================================
    float getValue() const override { return holder.getValue(); }
    void setValue (float newValue) override { holder.setValue (newValue); }
    float getDefaultValue() const override { return holder.getDefaultValue(); }
    /** The whole name, whatever the host's maximum length. */
    String getName (int) const override { return name; }
    String getLabel() const override { return holder.getLabel(); }
    String getText (float normalised, int maximumLength) const override { return holder.getText (normalised, maximumLength); }
    float getValueForText (const String& text) const override { return holder.getValueForText (text); }
    bool isMetaParameter() const override { return true; }

    //==============================================================================
    /** Holds the value and the host writes; set valueToText here. */
    VtDawParameter& getValueHolder() noexcept { return holder; }

    /** The holder hears the store, and drops what it wrote itself. */
    void automatableParamChangedBy (AutomatableParamListener* source, int index, float value) override;
    void automatableParamGestureBy (AutomatableParamListener* source, int index, bool starting) override;

private:
    struct Holder : VtDawParameter
    {
        Holder (VtDawParameter232P& owner, VtParamsManager* store, int index, const String& name,
                NormalisableRange<double> range, float defaultValue, int versionHint, const String& label);

        AudioProcessorParameter& hostFacing() noexcept override { return owner; }

        VtDawParameter232P& owner;
    };

    Holder holder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtDawParameter232P)
};

} // namespace juce
