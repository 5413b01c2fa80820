#pragma once

#include <JuceHeader.h>

/** A small picture button drawn from one image rendered at layout. */
class KVQqPictogram : public juce::Component
{
public:
    virtual void renderImage() = 0;
    void paint (juce::Graphics&) override;
    void resized() override;

    const juce::Image& getImage() const noexcept { return image; }

protected:
    /** A flat line with one peak, as the curve shapes are drawn. */
    struct Peak
    {
        float y0, a, b, y1, y2, cornerRadius, thickness;
    };
    void renderPeak (const Peak& inUnits);

    juce::Image image;
};
