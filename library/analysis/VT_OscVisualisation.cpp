#include "library/analysis/VT_OscVisualisation.h"
#include "library/editor/VtPluginEditor.h"
#include "library/editor/VtScaleFactor.h"

#include <cmath>

namespace juce
{

VT_OscVisualisation::VT_OscVisualisation (OscilloscopeSource& s, bool withSparkle, bool withDecorations)
    : source (&s),
      blockBuffer (1, s.blockSize),
      values ((size_t) numPoints, 0.0f),
      gains ((size_t) numPoints, 1.0f)
{
    blockBuffer.clear();
    source->view = this;

    if (withDecorations)
    {
        backLayer = std::make_unique<VtDecorationLayer>();
        frontLayer = std::make_unique<VtDecorationLayer>();
    }

    if (withSparkle)
    {
        sparkle = std::make_unique<SparkleOverlay>();
        addChildComponent (*sparkle);
    }
}

VT_OscVisualisation::~VT_OscVisualisation()
{
    vblank.reset();
    source->view = nullptr;
    source->displayActive = false;
    source->acceptingData = false;
    sparkle.reset();
}

void VT_OscVisualisation::setGains (const std::vector<float>& perPoint)
{
    for (size_t i = 0; i < gains.size(); ++i)
        gains[i] = i < perPoint.size() ? perPoint[i] : 1.0f;
}

Path VT_OscVisualisation::getShape()
{
    Path p;
    p.addEllipse (getLocalBounds().toFloat());
    return p;
}

void VT_OscVisualisation::setActive (bool shouldRun)
{
    active = shouldRun;

    if (shouldRun)
    {
        if (getWidth() > 0 && getHeight() > 0 && vblank == nullptr && isVisible())
        {
            if (sparkle != nullptr)
                sparkle->setVisible (true);

            vblank = std::make_unique<VBlankAttachment> (this, [this] { frameStep(); });
            source->displayActive = true;
            source->acceptingData = source->fifo.getTotalSize() > 1;
        }
        return;
    }

    vblank.reset();

    if (sparkle != nullptr)
        sparkle->setVisible (false);

    repaint();
}

void VT_OscVisualisation::visibilityChanged()
{
    if (isVisible())
    {
        resized();
        return;
    }

    source->displayActive = false;
    source->acceptingData = false;
    vblank.reset();
}

void VT_OscVisualisation::resized()
{
    if (getWidth() < 1 || getHeight() < 1)
        return;

    scale = 1.0f;
    if (auto* editor = findParentComponentOfClass<VtPluginEditor>())
        scale = vtScaleFactor (editor->getScaleFactor());
    lineScale = 2.0f * scale;

    if (backLayer != nullptr)
        backLayer->setSettings (0, roundToInt (10.0f * scale), 0, true);
    syncLayerBounds();

    shape = getShape();
    rebuildTrace (false);
    setActive (active);

    if (sparkle != nullptr)
        sparkle->setBounds (0, 0, getWidth(), getHeight());
}

void VT_OscVisualisation::frameStep()
{
    if (source->fifo.getNumReady() >= source->blockSize)
    {
        const auto r = VtFifoRegions::forRead (source->fifo, source->blockSize);
        VtFifoCopy::readRegions (blockBuffer, 0, source->fifoBuffer, source->fifoSilent.load (std::memory_order_relaxed), 1, r);
        source->fifo.finishedRead (r.total());
        reduceBlock();
        rebuildTrace (sparkle != nullptr);
    }

    repaint();
}

void VT_OscVisualisation::reduceBlock()
{
    const auto blockSize = blockBuffer.getNumSamples();
    const auto step = (float) blockSize / (float) numPoints;
    const auto n = (int) std::nearbyint (step);
    const auto* samples = blockBuffer.getReadPointer (0);

    for (int i = 0; i < numPoints; ++i)
    {
        auto value = 0.0f;

        if (! blockBuffer.hasBeenCleared())
        {
            const auto start = jmin ((int) std::nearbyint ((float) i * step), blockSize - 1);
            const auto range = FloatVectorOperations::findMinAndMax (samples + start, jmin (n, blockSize - start));
            value = std::abs (range.getStart()) > std::abs (range.getEnd()) ? range.getStart() : range.getEnd();
        }

        values[(size_t) i] = value;
    }
}

void VT_OscVisualisation::rebuildTrace (bool withSparks)
{
    const auto w = (float) getWidth();
    const auto H = (float) getHeight() / 2.0f;
    int sparks = 0;

    trace.clear();
    trace.startNewSubPath (0.0f, values[0] * gains[0] * H + H);

    for (int i = 1; i < numPoints; ++i)
    {
        auto v = values[(size_t) i] * gains[(size_t) i];
        const auto clipped = active && std::abs (v) >= clipLevel;

        if (clipped)
            v = values[(size_t) i] < 0.0f ? -clipLevel : clipLevel;

        const Point<float> point ((float) i * w / (float) (numPoints - 1), v * H + H);
        trace.lineTo (point);

        if (withSparks && clipped && i % 3 == 0)
            sparkle->setPoint (sparks++, point);
    }

    if (withSparks)
    {
        sparkle->setCount (sparks);
        sparkle->update ({});
    }
}

void VT_OscVisualisation::paint (Graphics& g)
{
    g.setColour (backgroundColour);
    g.fillPath (shape);

    Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);
    g.setColour (traceColour);

    if (active)
        g.strokePath (trace, PathStrokeType (lineScale * 0.5f, PathStrokeType::mitered, PathStrokeType::butt));

    g.strokePath (shape, PathStrokeType (lineScale * 2.0f, PathStrokeType::mitered, PathStrokeType::butt));
}

} // namespace juce
