#include "plugin/chart/VKVQq_FftAnalyserView.h"
#include "library/widgets/VtFontHeight.h"
#include "plugin/chart/VKVQq_FilterSpectralPlot.h"
#include "library/widgets/VtWindowShown.h"
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/shared/AnalyserChannel.h"
#include "plugin/shared/UiLook.h"
#include "library/editor/VtScaleFactor.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <tuple>

namespace
{
// In this order: the connection first, so switching the analyser on finds the plot decided.
constexpr int listenedValues[] { IS_CONNECTED, ANALYSER_ON_OFF, ANALYSER_RESOLUTION, ANALYSER_SPEED,
                                 ANALYSER_FREEZE, ANALYSER_SLOPE, ANALYSER_ZOOM, ANALYSER_CHANNEL,
                                 SCALE_FACTOR, ANALYSER_HEIGHT, MOUSE_OVER_CHART, CHART_CURSOR_XY_COORD };

constexpr float minFrequency = 10.0f, maxFrequency = 35000.0f;
constexpr int inputGroup = 0, outputGroup = 1;

// Frames come every few milliseconds while they run: a paint this long after
// the last one follows a pause (a hidden window) and takes a frame first.
constexpr double pauseMs = 100.0;

using juce::VtStoredNumber;
}

VKVQq_FftAnalyserView::VKVQq_FftAnalyserView (juce::VtFftProcessor& e, KVQqParamsManager& s)
    : engine (e), chartBuilder (&e), store (&s)
{
    edgeColour = UiPalette::analyserBackground();
    inputFill = juce::Colour (0xff3c323cu).withAlpha (0.75f);
    outputFill = juce::Colour (0xff5a505au).withAlpha (0.5f);
    outputOutline = juce::Colour (0xff969696u).withAlpha (0.85f);
    outlineThickness = 1.0f;

    // The curves fall on the same clock as every other animation of the editor.
    chartBuilder.setClock (juce::VtFrameTicks::current());
    chartBuilder.setFrequencyRange (minFrequency, maxFrequency);
    ruler.setFrequencyRange (minFrequency, maxFrequency);

    edgeMask.setEdges (true, false, true, false);
    engine.setProcessingMode (juce::VtFftProcessor::loudestChannel);

    for (auto index : listenedValues)
        store->addNonAutomatableListener (this, index, false);
}

VKVQq_FftAnalyserView::~VKVQq_FftAnalyserView()
{
    vblank.reset();
    chartBuilder.setFilterSpectralPlot (nullptr);

    for (auto index : listenedValues)
        store->removeNonAutomatableListener (this, index);
}

//==============================================================================
int VKVQq_FftAnalyserView::fftOrderForResolution (const juce::var& stored)
{
    const auto d = VtStoredNumber::finite (stored);

    if (! d || *d < 0.0 || *d > 13.0)
        return fallbackFftOrder;

    return (int) *d + analyserFirstOrderOffset;
}

std::pair<bool, bool> VKVQq_FftAnalyserView::groupsForChannel (const juce::var& stored)
{
    const auto channel = AnalyserChannel::fromStored (stored);
    return { channel.showsInput(), channel.showsOutput() };
}

double VKVQq_FftAnalyserView::storedNumber (int index, const juce::var& value) const
{
    const auto range = KVQqParamsManager::getNonAutomatableRange (index);
    const auto d = VtStoredNumber::finite (value);
    return juce::jlimit (range.start, range.end, d ? *d : (double) KVQqParamsManager::getNonAutomatableDefault (index));
}

//==============================================================================
void VKVQq_FftAnalyserView::nonAutomatableParamChanged (int index, const juce::var& value)
{
    offThread.applyNowOrRefreshLater ([&] { apply (index, value); });
}

void VKVQq_FftAnalyserView::refreshFromStore()
{
    for (auto index : listenedValues)
        apply (index, store->getNonAutomatableValue (index));
}

void VKVQq_FftAnalyserView::apply (int index, const juce::var& value)
{
    switch (index)
    {
        case IS_CONNECTED:
            applyConnection ((bool) value);
            break;

        case MOUSE_OVER_CHART:
            ruler.setCursorVisible ((bool) value);
            repaint();
            break;

        case ANALYSER_RESOLUTION:
            engine.setFftOrder (fftOrderForResolution (value));
            break;

        case ANALYSER_SPEED:
            chartBuilder.setSpeed ((float) storedNumber (index, value));
            break;

        case ANALYSER_SLOPE:
            chartBuilder.setTilt ((float) storedNumber (index, value));
            break;

        case ANALYSER_ZOOM:
        {
            const auto floor = (float) storedNumber (index, value);
            ruler.setLevelRange (floor, 0.0f);
            chartBuilder.setLevelRange (floor, 0.0f);
            layersDirty = true; // the level labels
            repaint();
            break;
        }

        case ANALYSER_FREEZE:
            held = (bool) value;
            chartBuilder.setHold (held);
            break;

        case ANALYSER_ON_OFF:
        {
            const auto on = (bool) value;
            engine.setActive (on);
            setVisible (on);
            setAnalyserEnabled (on);
            break;
        }

        case ANALYSER_CHANNEL:
            channelChoice = value;
            applyChannels();
            break;

        case CHART_CURSOR_XY_COORD:
        {
            const auto* xy = value.getArray();

            if (xy == nullptr || xy->size() != 2)
                break;

            const auto x = VtStoredNumber::finite (xy->getReference (0)), y = VtStoredNumber::finite (xy->getReference (1));

            if (x && y)
            {
                ruler.setCursorPosition ((float) *x, (float) *y);
                repaint();
            }
            break;
        }

        default:
            break; // the scale and the analyser height reach the view as a new size
    }
}

void VKVQq_FftAnalyserView::applyConnection (bool connected)
{
    if (! connected)
    {
        chartBuilder.setFilterSpectralPlot (nullptr);
        return;
    }

    auto* plot = chartBuilder.getFilterSpectralPlot();

    if (plot == nullptr || plot->isFlat != 0)
        chartBuilder.setFilterSpectralPlot (new VKVQq_FilterSpectralPlot (*store));
}

void VKVQq_FftAnalyserView::applyChannels()
{
    std::tie (showInput, showOutput) = groupsForChannel (channelChoice);
    chartBuilder.setGroupVisible (inputGroup, showInput);
    chartBuilder.setGroupVisible (outputGroup, showOutput);
}

void VKVQq_FftAnalyserView::setAnalyserEnabled (bool on)
{
    if (on)
    {
        applyConnection ((bool) store->getNonAutomatableValue (IS_CONNECTED));

        if (vblank == nullptr)
        {
            chartBuilder.reset();
            vblank = juce::VtFrameTicks::current().attach (*this, [this] { onVerticalBlank(); });
        }
    }
    else
    {
        vblank.reset();
        chartBuilder.setFilterSpectralPlot (nullptr);
    }

    setOpaque (true);
}

double VKVQq_FftAnalyserView::pictureIntervalMs (float fallPerMs, bool isHeld) noexcept
{
    // A curve that falls through its time constant over nine pictures or more
    // looks as smooth at 30 pictures a second as at 60; a held one only rises.
    constexpr double slowFallMs = 300.0;
    const auto smooth = isHeld || ! (fallPerMs > 0.0f) || 1.0 / fallPerMs >= slowFallMs;
    return 1000.0 / (smooth ? 30.0 : 60.0);
}

void VKVQq_FftAnalyserView::takeFrame()
{
    // The engine (re)prepared after the choice was applied gives the builder its
    // groups with visibilities of its own: the stored choice wins.
    if (chartBuilder.isGroupVisible (inputGroup) != showInput || chartBuilder.isGroupVisible (outputGroup) != showOutput)
        applyChannels();

    engine.consumeFrame();
    curvesStale = false;
    ++framesTaken;
    lastFrameMs = juce::VtFrameTicks::current().nowMs();
}

void VKVQq_FftAnalyserView::onVerticalBlank()
{
    // The picture started at the last picture's display frame is done long since.
    lastChanged.clear();
    finishPicture();

    // A display frame comes a little early now and then: a millisecond of slack.
    const auto now = juce::VtFrameTicks::current().nowMs();

    if (now - lastPictureMs < pictureIntervalMs (chartBuilder.getFallFactor(), held) - 1.0)
        return;

    // The engine's frame is taken only for a picture: the builder's fall is
    // timed by its clock, so fewer builds give the same curves. The engine
    // counts the pictures as its misses, so a stalled stream is reset after
    // eleven pictures rather than eleven display frames: a little later, and
    // never before its 200 ms.
    takeFrame();
    lastPictureMs = lastFrameMs;

    if (placeCurves())
        composer.start();
}

void VKVQq_FftAnalyserView::finishPicture()
{
    juce::RectangleList<int> pixels;

    if (composer.finish (pixels))
        showPicture (pixels, {});
}

void VKVQq_FftAnalyserView::catchUpAfterPause (juce::Rectangle<int> beingPainted)
{
    if (! isPullingFrames() || juce::VtFrameTicks::current().nowMs() - lastFrameMs < pauseMs)
        return;

    // Frames were held back while the window was hidden; one that is painted
    // is most likely shown again, which is worth a look at the window system.
    if (auto* watch = juce::VtWindowShown::find (*this); watch != nullptr && ! watch->isShown() && ! watch->check())
        return;

    takeFrame();
    lastPictureMs = lastFrameMs;
    composePicture (beingPainted);
}

void VKVQq_FftAnalyserView::renderLayers()
{
    const auto size = physicalSize();
    layersDirty = false;

    if (size.isEmpty())
    {
        picture.setLayers ({}, {});
        return;
    }

    // In the display's pixels, as the layers would be drawn straight onto it.
    const auto toPixels = juce::AffineTransform::scale (pixelScale);
    juce::Image back (juce::Image::RGB, size.getWidth(), size.getHeight(), false);
    juce::Image front (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    {
        juce::Graphics g (back);
        g.fillAll (backgroundColour());
        g.addTransform (toPixels);
        ruler.paintGrid (g);
    }
    {
        juce::Graphics g (front);
        g.addTransform (toPixels);
        edgeMask.paint (g, edgeColour);
        ruler.paintLabels (g);
        ruler.paintExtraLayer (g);
    }

    picture.setLayers (back, front);
    picture.setStyle (inputGroup, { inputFill, {}, 0.0f });
    picture.setStyle (outputGroup, { outputFill, outputOutline, outlineThickness * pixelScale });
}

juce::Rectangle<int> VKVQq_FftAnalyserView::physicalSize() const
{
    return { juce::roundToInt ((float) getWidth() * pixelScale), juce::roundToInt ((float) getHeight() * pixelScale) };
}

void VKVQq_FftAnalyserView::placeCurve (int group)
{
    auto& curve = picture.nextCurve (group);
    curve.edges.clear();

    if (curvesStale || group >= chartBuilder.getNumGroups() || ! chartBuilder.isGroupVisible (group) || chartBuilder.getPath (group).isEmpty())
        return;

    // The builder's path runs through its points, on for one spacing past the
    // last one placed, then down below the view: its right edge is where the
    // fill stops.
    const auto& points = chartBuilder.getPoints (group);
    const auto& tilt = chartBuilder.getTiltTransform();
    const auto end = juce::roundToInt (chartBuilder.getPath (group).getBounds().getRight());
    const auto lastX = (float) (end - chartBuilder.getSpacing());
    const auto lastEdge = juce::jmin (end, picture.getWidth() + 1);
    const auto tilted = [&tilt] (juce::Point<float> p) { return tilt.mat10 * p.x + tilt.mat11 * p.y + tilt.mat12; };

    if (points.empty() || lastEdge < 1)
        return;

    curve.dropsAtEnd = end == lastEdge;
    curve.edges.resize ((size_t) lastEdge + 1);
    size_t k = 0;

    for (int x = 0; x <= lastEdge; ++x)
    {
        const auto fx = juce::jmin ((float) x, lastX);

        while (k + 1 < points.size() && points[k + 1].x <= fx)
            ++k;

        const auto& a = points[k];
        const auto& b = points[juce::jmin (k + 1, points.size() - 1)];
        const auto ya = tilted (a);
        const auto y = b.x > a.x ? ya + (tilted (b) - ya) * (fx - a.x) / (b.x - a.x) : ya;
        curve.edges[(size_t) x] = std::isfinite (y) ? y : 1.0e6f; // no level: far below the view
    }
}

bool VKVQq_FftAnalyserView::placeCurves()
{
    if (layersDirty)
        renderLayers();

    if (! picture.hasLayers())
        return false;

    placeCurve (inputGroup);
    placeCurve (outputGroup);
    return true;
}

void VKVQq_FftAnalyserView::composePicture (juce::Rectangle<int> beingPainted)
{
    finishPicture();
    lastChanged.clear();

    if (! placeCurves())
    {
        shown = {};
        return;
    }

    juce::RectangleList<int> pixels;
    picture.update (pixels);
    showPicture (pixels, beingPainted);
}

void VKVQq_FftAnalyserView::showPicture (const juce::RectangleList<int>& pixels, juce::Rectangle<int> beingPainted)
{
    const auto& image = picture.getImage();

    if (! image.isValid())
        return;

    if (shown.getBounds() != image.getBounds())
    {
        shown = image.createCopy();
    }
    else
    {
        const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (shown, juce::Image::BitmapData::writeOnly);
        jassert (from.pixelStride == to.pixelStride);

        for (const auto& area : pixels)
        {
            const auto r = area.getIntersection (image.getBounds());

            for (int y = r.getY(); y < r.getBottom(); ++y)
                std::memcpy (to.getPixelPointer (r.getX(), y), from.getPixelPointer (r.getX(), y), (size_t) (r.getWidth() * from.pixelStride));
        }
    }

    for (const auto& area : pixels)
    {
        const auto inView = (area.toFloat() / pixelScale).getSmallestIntegerContainer();
        lastChanged.addWithoutMerging (inView);

        if (! beingPainted.contains (inView))
            repaint (inView);
    }
}

//==============================================================================
void VKVQq_FftAnalyserView::resized()
{
    const auto s = juce::vtScaleFactor (store->getNonAutomatableValue (SCALE_FACTOR));
    const auto w = getWidth(), h = getHeight();

    // The curves are built in the display's pixels (also attaches the builder to the engine).
    const auto pixels = physicalSize();
    chartBuilder.setSize (pixels.getWidth(), pixels.getHeight());
    applyChannels();
    outlineThickness = s;

    const auto fade = juce::roundToInt (80.0f * s);
    edgeMask.setFadeWidths (fade, fade, fade, fade);
    edgeMask.setSolidWidths (0, 0, juce::roundToInt (30.0f * s), 0);
    edgeMask.setSize (w, h);

    ruler.setBounds (0, 0, w, h);
    const auto labels = juce::withLayoutHeight (UiFonts::regular(), 11.27f * s);
    ruler.setLabelFont (labels);
    ruler.setCursorFont (labels, juce::Colour (0xff000000u));
    ruler.setLineThickness (0.2254f * s);
    layersDirty = true;
}

void VKVQq_FftAnalyserView::paint (juce::Graphics& g)
{
    // A host may scale the editor (Ardour does by its own interface scale):
    // the picture is made in the display's pixels and copied, never resampled.
    const auto displayScale = juce::jlimit (0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());

    if (std::abs (displayScale - pixelScale) > 0.01f)
    {
        pixelScale = displayScale;
        curvesStale = true; // built for the old size: the next frame's are right
        resized();
    }

    const auto clip = g.getClipBounds();
    catchUpAfterPause (clip);

    // A new layout is shown at once, even while its first picture is being composed.
    if (layersDirty || ! picture.hasLayers() || shown.getBounds() != picture.getImage().getBounds())
        composePicture (clip);

    if (shown.isValid())
        g.drawImageTransformed (shown, juce::AffineTransform::scale (1.0f / pixelScale));
    else
        g.fillAll (backgroundColour());
}
