#pragma once

#include <JuceHeader.h>
#include "library/widgets/VtViewRefresh.h"
#include "library/widgets/Vt_ComponentWithHint.h"
#include <array>

/** One of the unit's LED level meters: two columns (left, right) of 12 round
    segments over the 36 dB below +24 dB, in 3 dB steps, with a caption above.
    Channel 0 shows the unit's input levels, channel 1 its output levels.

    Every image is rendered once per process when the first meter is laid out
    and shared through juce::ImageCache; painting only draws images. */
class KVQ_LevelMeter : public juce::Vt_ComponentWithHint<juce::Component>,
                       public juce::VtParamsManager::NonAutomatableParamListener
{
public:
    static constexpr int segmentCount = 12;
    enum CacheId : juce::int64
    {
        backgroundId = 22,
        litLowId = 23,
        litMidId = 24,
        litTopId = 25,
        offId = 26
    };

    KVQ_LevelMeter (juce::VtParamsManager* manager, int channel);
    ~KVQ_LevelMeter() override;

    /** Lit segments for a level in dB; none for a value that is not finite. */
    static int litSegments (float level) noexcept;
    /** Renders this size's images into the per-process store (any thread). */
    static void renderStaticLayers (int width, int height);

    void paint (juce::Graphics&) override;
    void resized() override;
    void nonAutomatableParamChanged (int index, const juce::var& value) override;

    int getLitLeft() const noexcept { return litLeft; }
    int getLitRight() const noexcept { return litRight; }
    juce::Label& getCaption() noexcept { return caption; }
    const juce::AffineTransform& getSegmentTransform (bool right, int i) const
    {
        return (right ? rightTransforms : leftTransforms)[(size_t) i];
    }

private:
    int levelIndex (bool right) const noexcept;
    void refreshFromStore();
    void buildImages();

    juce::VtParamsManager* manager;
    juce::Image background, litLowImage, litMidImage, litTopImage, offImage;
    std::array<juce::AffineTransform, segmentCount> leftTransforms, rightTransforms;
    std::array<juce::Image, segmentCount> segmentImages;
    int litLeft = 0, litRight = 0;
    float scale = 1.0f;
    juce::Label caption;
    int channel;
    juce::VtViewRefresh refresh { [this] { refreshFromStore(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQ_LevelMeter)
};
