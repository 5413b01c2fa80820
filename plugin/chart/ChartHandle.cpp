/*
 * Draws a band's round marker, fades it between visual states and converts pointer positions to
 * frequency and decibels. Store notifications reach applyNonAutomatable, which updates flags and
 * fade targets; animate then steps the alphas that paint uses. The press, drag, wheel and release
 * entry points keep the drag's origin and pass the event to the virtual handlers, for which the
 * protected helpers publish values, open gestures and time the audition. The anchor is held by
 * reference, so it must outlive the handle, and a moved anchor shows only after reposition.
 */
#include "plugin/chart/ChartHandle.h"

#include "plugin/chart/GraphColouredNode.h"
#include "plugin/chart/SwitchFrequency.h"
#include "plugin/core/KVQqParamsManager.h"
#include "library/editor/VtScaleFactor.h"

#include <cmath>
#include <utility>

namespace
{
// One list serves registering, unregistering and refreshing, so an index added here must also get
// a branch in applyNonAutomatable.
constexpr int listenedValues[] { SCALE_FACTOR, MOUSE_OVER_EDITOR, MOUSE_OVER_FILTER, MOUSE_DRAG_FILTER };

struct Targets
{
    float ring, image, body;
};

// Indexed by ChartVisualState (dragged: pressed).
constexpr Targets stateTargets[numChartVisualStates] {
    { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.8f, 1.0f }, { 1.0f, 1.0f, 1.0f }, { 0.0f, 1.0f, 1.0f }, { 0.0f, 0.5f, 1.0f }, { 0.8f, 0.8f, 1.0f }, { 0.0f, 0.8f, 1.0f }
};

} // namespace

int ChartHandle::bandBitsOf (const juce::var& v)
{
    // Strings, arrays and void values give 0, which matches no band.
    return v.isInt() || v.isInt64() || v.isDouble() || v.isBool() ? (int) v : 0;
}

ChartHandle::ChartHandle (KVQqParamsManager& s, int band, juce::Colour colour,
                          const juce::Point<float>& anchorPoint, int size, int image)
    : gestures (&s, nullptr), store (s), bandId (band), bandColour (colour), anchor (anchorPoint), markerSize (size), imageId (image)
{
    setSize ((float) markerSize, (float) markerSize);
    updateVisualState();
}

ChartHandle::~ChartHandle()
{
    // The timer goes first, so that a hold still running cannot start an audition during teardown.
    stopTimer();
    setListening (false);
    // A press that never got its release: close what it opened.
    gestures.endAll();
    if (auditioned)
        stopAudition();
}

void ChartHandle::bind (const Binding& b, std::unique_ptr<ChartTextBox> box)
{
    binding = b;
    if (binding.xLimits.getEnd() < binding.xLimits.getStart())
        binding.xLimits = binding.xLimits.withEnd (binding.xLimits.getStart());
    textBox = std::move (box);
}

void ChartHandle::setListening (bool on)
{
    // Repeated calls with the same state are ignored, so the handle is registered once per index
    // and the destructor may call this unconditionally.
    if (on == listening)
        return;
    listening = on;
    for (auto index : listenedValues)
    {
        if (on)
            store.addNonAutomatableListener (this, index, false);
        else
            store.removeNonAutomatableListener (this, index);
    }
}

void ChartHandle::nonAutomatableParamChanged (int index, const juce::var& value)
{
    // The value box is a component: only the message thread may show or hide it.
    if (offThread.onMessageThreadElseDefer())
        applyNonAutomatable (index, value);
}

void ChartHandle::applyNonAutomatable (int index, const juce::var& value)
{
    if (index == SCALE_FACTOR)
    {
        scale = juce::vtScaleFactor (value);
        // Scales from the fixed markerSize, not from the current bounds, so changes do not
        // compound: a size of 20 becomes 30 at 1.5 and 20 again at 1.
        setSize ((float) markerSize * scale, (float) markerSize * scale);
    }
    else if (index == MOUSE_OVER_EDITOR)
    {
        mouseOverEditor = (bool) value;
        updateVisualState();
    }
    else if (index == MOUSE_OVER_FILTER)
    {
        // The value is a mask of bands: 6 covers the bands with ids 2 and 4, and 6 & 4 is non-zero
        // for band 4.
        hovered = (bandBitsOf (value) & bandId) != 0;
        updateVisualState();
        if (textBox != nullptr)
            textBox->setVisible (hovered);
    }
    else if (index == MOUSE_DRAG_FILTER)
    {
        dragged = (bandBitsOf (value) & bandId) != 0;
        updateVisualState();
    }
}

void ChartHandle::refreshFromStore()
{
    // A deferred refresh can arrive after listening was switched off; it must then change nothing.
    if (! listening)
        return;
    // Reads current store values, so a deferred notification needs no copy of the value that
    // caused it.
    for (auto index : listenedValues)
        applyNonAutomatable (index, store.getNonAutomatableValue (index));
}

bool ChartHandle::rangesUsable() const noexcept
{
    // A NaN bound counts as different from the other, as the ranges arrive unchecked.
    auto nonEmpty = [] (juce::Range<float> r) { return ! (r.getStart() == r.getEnd()); };
    return nonEmpty (freqRange) && nonEmpty (dbRange) && chartWidth > 0 && chartHeight > 0;
}

void ChartHandle::setDbRange (float min, float max)
{
    dbRange = { min, max };
    if (rangesUsable())
        reposition();
}

void ChartHandle::setFreqRange (float min, float max)
{
    freqRange = { min, max };
    if (rangesUsable())
        reposition();
}

void ChartHandle::setChartSize (int w, int h)
{
    chartWidth = w;
    chartHeight = h;
    if (textBox != nullptr)
    {
        // The box is sized before reposition, which needs its width and height to place it.
        const auto size = ChartTextBox::sizeAtScale (scale, textBox->getNumLines());
        textBox->setSize (size.getWidth(), size.getHeight());
    }
    if (rangesUsable())
        reposition();
}

void ChartHandle::updateVisualState()
{
    const auto s = GraphColouredNode::visualStateFor (mouseOverEditor, active, dragged, hovered);
    // An unchanged state returns early and leaves a running fade with its velocities.
    if (s == visualState)
        return;
    visualState = s;
    const auto& t = stateTargets[(size_t) s];
    ringTarget = t.ring;
    imageTarget = t.image;
    bodyTarget = t.body;
    // Velocities start from the current alphas, so a fade interrupted halfway continues from what
    // is on screen.
    ringVelocity = GraphColouredNode::velocityTowards (ringTarget, ringAlpha);
    imageVelocity = GraphColouredNode::velocityTowards (imageTarget, imageAlpha);
    bodyVelocity = GraphColouredNode::velocityTowards (bodyTarget, bodyAlpha);
}

void ChartHandle::animate (double elapsedMs)
{
    ringAlpha = GraphColouredNode::stepAlpha (ringAlpha, ringVelocity, ringTarget, elapsedMs);
    imageAlpha = GraphColouredNode::stepAlpha (imageAlpha, imageVelocity, imageTarget, elapsedMs);
    bodyAlpha = GraphColouredNode::stepAlpha (bodyAlpha, bodyVelocity, bodyTarget, elapsedMs);
}

void ChartHandle::finishAnimation()
{
    // Jumps to the targets and clears the velocities, so no movement is left over for a later
    // step.
    ringAlpha = juce::jlimit (0.0f, 1.0f, ringTarget);
    imageAlpha = juce::jlimit (0.0f, 1.0f, imageTarget);
    bodyAlpha = juce::jlimit (0.0f, 1.0f, bodyTarget);
    ringVelocity = imageVelocity = bodyVelocity = 0.0f;
}

juce::Image ChartHandle::renderMarker (int w, int h, juce::Colour band)
{
    // At least one pixel each way, since a marker size may round to 0.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true, juce::NativeImageType());
    juce::Graphics g (image);
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) image.getWidth(), (float) image.getHeight());
    g.setColour (bodyColour());
    g.fillEllipse (area);
    g.setColour (band);
    g.fillEllipse (area);
    juce::Path ellipse;
    ellipse.addEllipse (area);
    // The gradient is painted with fillAll, so the clip is what keeps it inside the circle.
    g.reduceClipRegion (ellipse);
    // Radial from the centre to the left edge: black at about 10% fades out by 45% of the radius,
    // then white rises from clear at 82% to 40% at the rim.
    juce::ColourGradient rim (juce::Colour (0x1a000000u), area.getCentreX(), area.getCentreY(),
                              juce::Colour (0x66ffffffu), 0.0f, area.getCentreY(), true);
    rim.addColour (0.45, juce::Colour (0x00000000u));
    rim.addColour (0.82, juce::Colour (0x00ffffffu));
    g.setGradientFill (rim);
    g.fillAll();
    return image;
}

void ChartHandle::setSize (float w, float h)
{
    bounds.setSize (w, h);
    // Distance from the anchor to the near edge of the value box: a scaled margin of 5 plus the
    // marker's radius, so 15 for a height of 20 at scale 1.
    boxGap = 5.0f * scale + h / 2.0f;
    // A negative id means the marker has no image and paints only its body and ring.
    if (imageId < 0)
        return;
    handleImage = juce::ImageCache::getFromHashCode (imageId);
    if (handleImage.isValid())
        return; // the image drawn for the first handle of this id serves every size
    // Drawn at twice the marker's size, so a marker 20 wide gets a 40 pixel image that paint
    // shrinks to fit.
    handleImage = renderMarker (2 * juce::roundToInt (w), 2 * juce::roundToInt (h), bandColour);
    juce::ImageCache::addImageToCache (handleImage, imageId);
}

void ChartHandle::paint (juce::Graphics& g)
{
    // The body lies under the image, so a half-faded image shows this colour through it.
    g.setColour (bodyColour().withAlpha (bodyAlpha));
    g.fillEllipse (bounds);
    if (handleImage.isValid() && imageAlpha > 0.0f)
    {
        g.setOpacity (juce::jlimit (0.0f, 1.0f, imageAlpha));
        g.drawImage (handleImage, bounds, juce::RectanglePlacement::stretchToFit);
        g.setOpacity (1.0f);
    }
    if (ringAlpha <= 0.0f)
        return;
    const auto s = scale;
    // Each offset is minus half its size change, which keeps both rings centred on the marker; the
    // jmax stops a tiny marker from giving a negative size.
    auto ring = [&] (juce::Colour c, float dx, float dy, float dw, float dh, float thickness) {
        g.setColour (c.withAlpha (ringAlpha));
        g.drawEllipse (bounds.getX() + dx, bounds.getY() + dy,
                       juce::jmax (0.0f, bounds.getWidth() + dw), juce::jmax (0.0f, bounds.getHeight() + dh), thickness);
    };
    ring (juce::Colours::white, -0.75f * s, 0.75f * s, 1.5f * s, -1.5f * s, 1.5f * s);
    ring (juce::Colours::black, 0.25f * s, 1.75f * s, -0.5f * s, -3.5f * s, 0.5f * s);
}

void ChartHandle::reposition()
{
    const auto ax = anchor.x, ay = anchor.y;
    bounds.setPosition (ax - bounds.getWidth() / 2.0f, ay - bounds.getHeight() / 2.0f);
    if (textBox == nullptr)
        return;
    const int bw = textBox->getWidth(), bh = textBox->getHeight();
    auto bx = juce::roundToInt (ax - (float) bw / 2.0f);
    // Keeps the box within the chart's width: with a chart of 600 and a box of 80, an anchor at
    // 590 gives 550, limited to 520.
    bx = bx < 0 ? 0 : juce::jmin (bx, chartWidth - bw);
    int by;
    if (binding.boxAbove)
    {
        by = juce::roundToInt (ay - boxGap - (float) bh);
        // No room above puts the box below: an anchor at 30 with a gap of 15 and a height of 40
        // gives -25, so the box goes to 45.
        if (by <= 0)
            by = juce::roundToInt (ay + boxGap);
    }
    else
    {
        by = juce::roundToInt (ay + boxGap);
        // The mirror case: in a chart 300 high, an anchor at 270 gives 285, past the limit of 260,
        // so the box goes up to 215.
        if (by >= chartHeight - bh)
            by = juce::roundToInt (ay - boxGap - (float) bh);
    }
    textBox->setBounds (bx, by, bw, bh);
}

float ChartHandle::pickDistance (juce::Point<float> p) const noexcept
{
    // The offset moves the point that picking measures from: a centre at (100, 50) with an offset
    // of (0, 5) is picked around (100, 45).
    return p.getDistanceFrom (bounds.getCentre() - binding.pickOffset);
}

bool ChartHandle::isValueBoxAt (juce::Point<float> p) const
{
    return textBox != nullptr && textBox->isVisible() && textBox->getBounds().toFloat().contains (p);
}

float ChartHandle::xToFrequency (float x) const noexcept
{
    if (chartWidth <= 0)
        return xValue; // an unsized chart maps nothing: the value stays
    const auto lo = std::log10 (freqRange.getStart()), hi = std::log10 (freqRange.getEnd());
    // Equal distances are equal frequency ratios: over 10 to 1000 Hz and a width of 200, x = 100
    // gives 10^2 = 100 Hz. The result is then held within the band's own limits.
    const auto f = std::pow (10.0f, lo + (hi - lo) * x / (float) chartWidth);
    const auto& limits = binding.xLimits;
    return f < (float) limits.getStart() ? (float) limits.getStart() : juce::jmin (f, (float) limits.getEnd());
}

float ChartHandle::yToDecibels (float y) const noexcept
{
    if (chartHeight <= 0)
        return 0.0f;
    // Pixels grow downwards, so y = 0 is the top of the range: over -20 to 20 dB and a height of
    // 400, y = 100 gives 10 dB.
    const auto d = dbRange.getEnd() - (y / (float) chartHeight) * dbRange.getLength();
    const auto& limits = binding.dbLimits;
    return d < (float) limits.getStart() ? (float) limits.getStart() : juce::jmin (d, (float) limits.getEnd());
}

void ChartHandle::writeDragValue()
{
    if (binding.dragValueIndex < 0)
        return;
    juce::var value;
    // The value's shape follows the bound parameters: a plain number without y, [x, y] without q,
    // otherwise [x, y, q]. Readers of the drag value must expect the same shape.
    if (binding.yParam < 0)
        value = (double) xValue;
    else if (binding.qParam < 0)
        value = juce::Array<juce::var> { (double) xValue, (double) yValue };
    else
        value = juce::Array<juce::var> { (double) xValue, (double) yValue, (double) qValue };
    store.setNonAutomatableValue (this, binding.dragValueIndex, value);
}

void ChartHandle::writeAuditionBand (int band)
{
    if (! (bool) store.getNonAutomatableValue (AUDITING_OPTION))
        return;
    // Remembers that this handle started an audition, so that the destructor clears only its own.
    auditioned = true;
    store.setNonAutomatableValue (this, FILTER_AUDITION, band);
}

void ChartHandle::stopAudition()
{
    auditioned = false;
    store.setNonAutomatableValue (this, FILTER_AUDITION, 0);
}

//==============================================================================
void ChartHandle::press (const juce::MouseEvent& e)
{
    // Taken before mouseDown, so a drag is measured from where the marker stood at the press even
    // if the handler moves it.
    dragStartBounds = bounds;
    wheelPending = false;
    downPoint = e.position;
    mouseDown (e);
    dragging = true;
}

void ChartHandle::dragFromPress (const juce::MouseEvent& e)
{
    // Reads and clears the flag in one step, so one drag event is dropped per wheel step, or per
    // run of them.
    if (std::exchange (wheelPending, false))
        return;

    // Adding the travel keeps the grab point: pressed at (105, 52) on a centre of (100, 50) and
    // dragged to (125, 52), the target is (120, 50).
    dragTo (dragStartBounds.getCentre() + (e.position - downPoint));
}

void ChartHandle::release (const juce::MouseEvent& e)
{
    wheelPending = false;
    mouseUp (e);
    // Cleared after mouseUp, so the handler still sees isDragging() as true.
    dragging = false;
}

void ChartHandle::wheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    wheelPending = true;
    mouseWheelMove (e, details);
    // A drag that goes on after the wheel starts from the handle's new place.
    dragStartBounds = bounds;
    downPoint = e.position;
}

void ChartHandle::startAuditionHold()
{
    // A hold already running is not restarted, so repeated calls do not postpone the audition.
    if ((bool) store.getNonAutomatableValue (AUDITING_OPTION) && ! isTimerRunning())
        startTimer (auditionHoldMs);
}

void ChartHandle::timerCallback()
{
    // JUCE timers repeat until stopped; this makes the hold fire once.
    stopTimer();
    writeAuditionBand (binding.auditionBand);
}

void ChartHandle::beginGestures()
{
    // A second press without a release (a double-click) opens nothing more.
    if (gestures.anyOpen())
        return;
    // An index of -1 marks an axis with no parameter and is skipped; endGestures walks the same
    // pair.
    for (auto index : { binding.xParam, binding.yParam })
        if (index >= 0)
            gestures.begin (index);
}

void ChartHandle::endGestures()
{
    for (auto index : { binding.xParam, binding.yParam })
        if (index >= 0)
            gestures.end (index);
}

int ChartHandle::lineAt (juce::Point<int> p) const
{
    if (textBox == nullptr)
        return -1;
    // Line bounds are relative to the box, so they are shifted by its position before being
    // compared with a chart point.
    for (int i = 0; i < textBox->getNumLines(); ++i)
        if (textBox->getLine (i)->getBounds().translated (textBox->getX(), textBox->getY()).contains (p))
            return i;
    return -1;
}

float ChartHandle::storedValue (int index) const
{
    return index >= 0 ? store.getAutomatableValue (index) : 0.0f;
}

float ChartHandle::storedFrequency() const
{
    // A switch parameter stores a position, not a frequency, so it is converted before it can be
    // compared with xValue.
    const auto v = storedValue (binding.xParam);
    return isSwitchPosition (binding.xParam) ? switchFrequency (binding.xParam, v) : v;
}
