#pragma once

#include <JuceHeader.h>
#include "plugin/hardware/KVQqHidManager.h"
#include <functional>

/** One row of the unit selector: the unit's connection ID and a CONNECT or
    DISCONNECT button. Clicking the row outside the button neither selects
    anything nor closes the menu. */
class UnitSelectorRow : public juce::PopupMenu::CustomComponent
{
public:
    /** What a row offers for a unit, by its status and owner. */
    struct Kind
    {
        bool disconnect; // button reads DISCONNECT, else CONNECT
        bool enabled;    // button shown and clickable
        bool accentText; // this instance's own unit

        /** ownBridge is the unit listener this processor holds now (nullptr for none). */
        static Kind of (const KVQqHidManager::ConnectionInfo&, const juce::HidDevice::Listener* ownBridge);
    };

    static constexpr int idealWidth = 500, idealHeight = 50;

    UnitSelectorRow (juce::int64 serial, Kind kind, std::function<void()> onButtonClicked);

    juce::int64 getSerial() const noexcept { return serial; }
    bool hasAccentText() const noexcept { return accentText; }
    juce::TextButton& getButton() noexcept { return button; }
    juce::String getText() const;

    void getIdealSize (int& width, int& height) override;
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    juce::int64 serial;
    bool accentText;
    juce::TextButton button;
};
