#pragma once

#include "library/widgets/vt_hint_bar.h"
#include "plugin/core/KVQqParamsManager.h"

/** The editor's hint strip: turns the hovered control (AUTOMATABLE PARAM ID or
    NON AUTOMATABLE PARAM ID) into its text with a bold lead-in and writes it
    to HINT DESCRIPTION, which the base strip shows. An index without a text
    empties the strip. Message thread only: the ids are written by hovering. */
class HintBar : public juce::vt_hint_bar
{
public:
    explicit HintBar (KVQqParamsManager* manager);
    ~HintBar() override;

    void nonAutomatableParamChanged (int index, const juce::var& value) override;

    void showAutomatableHint (int index);
    void showNonAutomatableHint (int index);

    /** The text for a hovered control; "" where there is none. */
    static juce::String automatableHintText (int automatableIndex);
    static juce::String nonAutomatableHintText (int nonAutomatableIndex);

private:
    KVQqParamsManager* manager;

    JUCE_DECLARE_NON_COPYABLE (HintBar)
};
