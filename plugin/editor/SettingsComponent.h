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
    ~SettingsComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int numFlags = 12;

    std::array<juce::ToggleButton, numFlags> toggles;
    juce::TextButton cancelButton { "Cancel" }, acceptButton { "Accept" };
    juce::Label titleLabel;

private:
    /** JUCE's default typeface, as the buttons ask for it, is the shared
        regular face, so the window looks the same on every machine. */
    struct DefaultFaceLookAndFeel : juce::LookAndFeel_V4
    {
        juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    };

    void accept();

    KVQqParamsManager* manager;
    DefaultFaceLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (SettingsComponent)
};
