#pragma once

#include "plugin/core/KVQqParamsManager.h"

#include <array>

/** The content of the snapshot settings window: one tick box per automatable
    parameter 0..11 showing whether a snapshot recall sets it (SNAPSHOT ENGAGE
    .. SNAPSHOT HPF ENGAGE, as they were when the window opened). "Accept"
    writes all twelve flags, "Cancel" writes none; both close the window. */
class SettingsComponent : public juce::Component
{
public:
    explicit SettingsComponent (KVQqParamsManager* manager);

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int numFlags = 12;

    std::array<juce::ToggleButton, numFlags> toggles;
    juce::TextButton cancelButton { "Cancel" }, acceptButton { "Accept" };
    juce::Label titleLabel;

private:
    void accept();

    KVQqParamsManager* manager;

    JUCE_DECLARE_NON_COPYABLE (SettingsComponent)
};
