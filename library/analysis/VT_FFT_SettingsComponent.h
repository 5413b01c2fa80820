#pragma once

#include <JuceHeader.h>
#include "library/params/VtParamsManager.h"

namespace juce
{

/** The older analyser's settings panel: a power toggle, four rotaries with
    editable value boxes, a toggle under the second rotary and, optionally, three
    channel buttons along the bottom, bound to seven non-automatable values of a
    store and laid out in proportion to the GUI scale (designed at 1.5).

    Values: 1 power (bool), 2 FFT size index (int, rotary 2), 3 speed (rotary 1),
    4 bars style (bool, the toggle under rotary 2), 5 depth (rotary 3), 6 tilt
    (rotary 4), 7 channels (int 0..2, the bottom buttons). A writer stores a value
    only when it differs from the stored one, so an equal value notifies nobody.
*/
class VT_FFT_SettingsComponent : public Component,
                                 public VtParamsManager::NonAutomatableParamListener,
                                 private AsyncUpdater
{
public:
    struct Indices
    {
        int power = -1, fftSizeIndex = -1, speed = -1, barsStyle = -1, depth = -1, tilt = -1, channels = -1;
    };

    static constexpr float designScale = 1.5f;

    VT_FFT_SettingsComponent (VtParamsManager& store, Indices bound, int scaleIndex = -1, bool withChannelButtons = true);
    ~VT_FFT_SettingsComponent() override;

    void paint (Graphics&) override {}
    void resized() override;
    void nonAutomatableParamChanged (int index, const var& value) override;

    /** The panel's size at a GUI scale. */
    static Rectangle<int> getSizeForScale (float scale);
    /** The last good scale read from the store. */
    float getScale() const noexcept { return scale; }

    //==============================================================================
    void writePower (bool on) { write (bound.power, on, false); }
    void writeFftSizeIndex (int index) { write (bound.fftSizeIndex, index, false); }
    void writeSpeed (float speed) { write (bound.speed, (double) speed, false); }
    void writeBarsStyle (bool bars) { write (bound.barsStyle, bars, false); }
    void writeDepth (float depth) { write (bound.depth, (double) depth, false); }
    void writeTilt (float tilt) { write (bound.tilt, (double) tilt, false); }
    void writeChannels (int mode) { write (bound.channels, mode, true); }

    ToggleButton& getPowerButton() noexcept { return powerButton; }
    Slider& getRotary (int number);
    Component& getBelowRotary2() noexcept { return belowRotary2; }
    TextButton* getBottomButton (int number);

private:
    void write (int index, const var& value, bool anyIndex);
    void handleAsyncUpdate() override;
    void readScale();

    VtParamsManager* manager;
    ToggleButton powerButton { "Analyser" };
    Slider rotary1, rotary2;
    ToggleButton belowRotary2 { "Bars" };
    Slider rotary3, rotary4;
    std::unique_ptr<TextButton> bottomButton1, bottomButton2, bottomButton3;
    float scale = designScale;
    Indices bound;
    int scaleIndex;
    Label title { {}, "Analyser settings" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VT_FFT_SettingsComponent)
};

/** A top-level window around one settings panel; closed by its close button or
    by Escape, after which it deletes itself on the message thread. */
class VT_FFT_SettingsWindow : public DocumentWindow
{
public:
    VT_FFT_SettingsWindow (VtParamsManager& store, VT_FFT_SettingsComponent::Indices bound, int scaleIndex = -1);
    ~VT_FFT_SettingsWindow() override;

    bool keyPressed (const KeyPress& key) override;
    void closeButtonPressed() override;

    VT_FFT_SettingsComponent& getPanel() noexcept { return panel; }

private:
    VT_FFT_SettingsComponent panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VT_FFT_SettingsWindow)
};

} // namespace juce
