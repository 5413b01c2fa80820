#pragma once

#include "library/analysis/OscilloscopeSource.h"
#include "library/analysis/SparkleOverlay.h"
#include "library/analysis/VtRodAvudoComponent.h"

#include <memory>
#include <vector>

namespace juce
{

/** An elliptical oscilloscope: while running, each display frame takes one
    block from its source, reduces it to 100 extreme values and draws them as a
    trace inside an ellipse, limited at the clip level; an optional overlay
    sparks where the trace clips. Message thread only; the source's FIFO and its
    two flags are all it shares with the audio thread. */
class VT_OscVisualisation : public VtRodAvudoComponent<Component>
{
public:
    static constexpr int numPoints = 100;

    VT_OscVisualisation (OscilloscopeSource& source, bool withSparkle, bool withDecorations = true);
    ~VT_OscVisualisation() override;

    void setActive (bool shouldRun);
    bool isActive() const noexcept { return active; }

    /** One display frame: what the vertical blank calls while running. */
    void frameStep();

    virtual Path getShape();

    void visibilityChanged() override;
    void resized() override;
    void paint (Graphics&) override;

    void setClipLevel (float level) { clipLevel = level; }
    void setColours (Colour background, Colour line)
    {
        backgroundColour = background;
        traceColour = line;
        repaint();
    }
    void setGains (const std::vector<float>& perPoint);

    const std::vector<float>& getValues() const noexcept { return values; }
    const Path& getTrace() const noexcept { return trace; }
    float getLineScale() const noexcept { return lineScale; }
    SparkleOverlay* getSparkle() const noexcept { return sparkle.get(); }
    bool isRunning() const noexcept { return vblank != nullptr; }

private:
    float clipLevel = 0.9f;
    bool active = false;
    Path shape;
    float scale = 1.0f;
    float lineScale = 2.0f;
    Colour backgroundColour { 0xff101418 }, traceColour { 0xff7fd4ff };
    OscilloscopeSource* source;
    AudioBuffer<float> blockBuffer;
    std::unique_ptr<SparkleOverlay> sparkle;
    std::vector<float> values, gains;
    Path trace;
    std::unique_ptr<VBlankAttachment> vblank;

    void reduceBlock();
    void rebuildTrace (bool withSparks);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VT_OscVisualisation)
};

} // namespace juce
