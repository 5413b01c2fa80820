#pragma once

#include "plugin/editor/KVQ_LevelMeter.h"
#include "plugin/editor/KVQ_LimitedEdition.h"
#include "plugin/editor/KVQ_ThdSlider.h"
#include "plugin/editor/KVQq_DigitalHpfPanel.h"
#include "plugin/editor/KVQq_Encoder.h"
#include "plugin/editor/KVQq_Logo.h"
#include "plugin/editor/KVQq_RealButton.h"
#include "plugin/editor/KVQq_Switch.h"
#include "plugin/editor/VtLogoComponent.h"

class KVQqParamsManager;
class KVQq_LAF;

/** The unit's front panel in the editor: ENGAGE, the three frequency
    switches, the six knobs of the unit, the THD and MAKEUP knobs, the digital
    filter panel, the unit's level meters, the logos and the limited-edition
    badge, over a noise-textured background.

    Laid out in a space of twice the design size (2664 x 394); every child
    position scales with width / 1332. The background of each edition (normal
    and limited) is rendered once per process into juce::ImageCache, when a
    view first shows that edition. LIMITED EDITION swaps the background, the
    knob images and the badge; a change from another thread is handed to the
    message thread. */
class MainView : public juce::Component,
                 public juce::VtParamsManager::NonAutomatableParamListener
{
public:
    enum CacheId : juce::int64
    {
        normalBackgroundId = 256,
        limitedBackgroundId = 257
    };
    static constexpr int designWidth = 1332;

    MainView (KVQqParamsManager* manager, KVQq_LAF* lookAndFeel);
    ~MainView() override;

    void setGestureModifiers (const int& resetMask, const int& fineMask);
    /** The automatable parameter a component stands for, -1 for none. */
    int getControlParameterIndex (const juce::Component* c) const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void nonAutomatableParamChanged (int index, const juce::var& value) override;

    /** Renders the background of one edition (2664 x 394 noise with a sheen,
        one pixel per view unit), opaque: three bytes a pixel. */
    static juce::Image renderBackground (bool limitedEdition);
    /** The normal edition's background, kept once per process. */
    static juce::Image normalBackground();
    /** Renders the layers every first view needs into the per-process store,
        on any thread, while stop() is false: the fonts and the filter panel's
        plate (only while no view has had the fonts yet), then the background
        and the level meters' images. */
    static void renderStaticLayers (const std::function<bool()>& stop);

    // The controls, for the editor and for tests.
    KVQ_LevelMeter inputMeter, outputMeter;
    KVQq_RealButton engageButton { 1, 1 };
    KVQq_Switch loFrequencySwitch { 2, 4 };
    KVQq_Switch hiBoostFrequencySwitch { 2, 10 };
    KVQq_Switch hiCutFrequencySwitch { 1, 3 };
    KVQq_Encoder loBoostKnob, loCutKnob, hiBoostCurveKnob, hiBoostKnob, hiCutKnob, gainKnob;
    KVQ_ThdSlider thdKnob, makeupKnob;
    KVQq_DigitalHpfPanel filterPanel;

    bool isLimitedEdition() const noexcept { return limitedEditionBadge.isLimited; }
    const juce::Image& getBackground() const noexcept { return background; }
    KVQ_LimitedEdition& getBadge() noexcept { return limitedEditionBadge; }
    VtLogoComponent& getMakerLogo() noexcept { return makerLogo; }

private:
    void installTextConversions();
    void takeBackground();
    void applyLimitedEdition (bool limited);

    KVQqParamsManager* manager;
    KVQq_LAF* lookAndFeel;
    juce::Image background;
    VtLogoComponent makerLogo;
    KVQq_Logo titleLogo;
    KVQ_LimitedEdition limitedEditionBadge;
    juce::VtViewRefresh refresh;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainView)
};
