/*
 * Keeps one filter curve in step with the parameter store. Store callbacks and drag values update
 * the cached cutoff and order, then rebuildPath calls back into computeCurve for the levels and
 * curveComputed for the anchor. A callback on another thread changes nothing itself;
 * refreshFromStore later reads the whole state again. initGrid has to run before a curve can
 * appear, because rebuildPath returns while curveValues is empty.
 */
#include "plugin/chart/DigitalPartGraphNode.h"

#include "plugin/core/KVQqParamsManager.h"

#include <cmath>

namespace
{
constexpr int mouseValues[] { MOUSE_OVER_EDITOR, MOUSE_OVER_FILTER, MOUSE_DRAG_FILTER, SCALE_FACTOR };
constexpr float displayQ = 0.707f;
} // namespace

// Each node holds a reference to its Band, not a copy, so a Band must outlive the nodes built on
// it. These two have static storage.
const DigitalPartGraphNode::Band DigitalPartGraphNode::hpf { 1, HPF_FREQUENCY, HPF_ENGAGE, HPF_SLOPE, HANDLE_X_DRAG_HPF, true };
const DigitalPartGraphNode::Band DigitalPartGraphNode::lpf { 2, LPF_FREQUENCY, LPF_ENGAGE, LPF_SLOPE, HANDLE_X_DRAG_LPF, false };

DigitalPartGraphNode::DigitalPartGraphNode (KVQqParamsManager& s, const Band& b, juce::Colour c)
    : VKVQ_GraphPartNode (b.bandId, c), store (s), band (b)
{
}

DigitalPartGraphNode::~DigitalPartGraphNode()
{
    // A virtual call in a destructor runs this class's version, so a subclass with registrations
    // of its own must remove them itself.
    setListening (false);
}

int DigitalPartGraphNode::orderFromStore (const KVQqParamsManager& s, int engageParam, int slopeParam)
{
    // The negated comparison also counts NaN as off. Engage 1 with slope 0 gives 1, engage 1 with
    // slope 1 gives 2, and engage 0 gives 0 whatever the slope.
    if (! (s.getAutomatableValue (engageParam) > 0.5f))
        return 0;
    return s.getAutomatableValue (slopeParam) > 0.5f ? 2 : 1;
}

void DigitalPartGraphNode::setListening (bool on)
{
    // Repeating a call with the same value adds or removes no registration. The handle is told
    // outside this guard, so a repeated call still reaches it.
    if (on != listening)
    {
        listening = on;
        const int automatable[] { ENGAGE, band.frequencyParam, band.engageParam, band.slopeParam };
        for (auto index : automatable)
            on ? store.addAutomatableListener (this, index, false) : store.removeAutomatableListener (this, index);
        if (on)
            store.addNonAutomatableListener (this, band.dragValue, true);
        else
            store.removeNonAutomatableListener (this, band.dragValue);
        for (auto index : mouseValues)
            on ? store.addNonAutomatableListener (this, index, false) : store.removeNonAutomatableListener (this, index);
    }
    if (handle != nullptr)
        handle->setListening (on);
}

void DigitalPartGraphNode::initGrid()
{
    // A negative width would turn into a huge size_t, hence the floor of 0. computeCurve passes no
    // buffer, so the response works on the storage handed over here: resize these vectors only
    // together with this call.
    curveValues.assign ((size_t) juce::jmax (0, width), 0.0f);
    frequencies.assign ((size_t) juce::jmax (0, width), 0.0f);
    response.initDisplayGrid ((int) freqRange.getStart(), (int) freqRange.getEnd(), (int) curveValues.size(),
                              curveValues.data(), frequencies.data());
}

void DigitalPartGraphNode::computeCurve()
{
    // The response starts from ones and is converted last, because the path is laid in dB.
    // displayOrder is used rather than cachedOrder since it is never set to 0, so a disengaged
    // filter still has a shape.
    response.fillOnes();
    if (band.highPass)
        response.applyHighPass (displayFrequency, q, displayOrder == 2);
    else
        response.applyLowPass (displayFrequency, q, displayOrder == 2);
    response.toDecibels();
}

void DigitalPartGraphNode::curveComputed()
{
    const auto length = dbRange.getLength();
    // Rows count down from the top of the range: -10 to 20 dB over a height of 300 puts 0 dB at
    // 300 * 20 / 30 = row 200. An empty range gives row 0 instead of a division by zero.
    const auto zeroDbRow = length > 0.0f ? (float) height * dbRange.getEnd() / length : 0.0f;
    anchor = { (float) columnOf (cachedFrequency), zeroDbRow };
}

void DigitalPartGraphNode::setActiveAndTellHandle (bool b)
{
    setActive (b);
    passActiveToHandle();
}

void DigitalPartGraphNode::updateFromParams()
{
    const bool engaged = juce::roundToInt (store.getAutomatableValue (ENGAGE)) != 0;
    cachedOrder = orderFromStore (store, band.engageParam, band.slopeParam);
    cachedFrequency = store.getAutomatableValue (band.frequencyParam);
    displayFrequency = cachedFrequency;
    q = displayQ;
    // The band is active only with both ENGAGE and its own engage parameter on. The cached values
    // must all be set before rebuildPath, which draws from them.
    active = engaged && cachedOrder != 0;
    updateVisualState();
    rebuildPath();
    passActiveToHandle();
    if (handle != nullptr)
        handle->setValues (cachedFrequency, 0.0f, (float) cachedOrder);
}

void DigitalPartGraphNode::automatableParamChanged (int index, float value)
{
    // A deferred call drops its value; the refresh takes the stored one instead.
    if (! offThread.onMessageThreadElseDefer())
        return;

    if (index == ENGAGE)
    {
        setActiveAndTellHandle (juce::roundToInt (value) != 0 && cachedOrder != 0);
    }
    else if (index == band.frequencyParam)
    {
        // takeDragValue sets cachedFrequency before it writes to the store, so an echo of that
        // same value ends here without a second rebuild.
        if (value == cachedFrequency)
            return;
        cachedFrequency = displayFrequency = value;
        q = displayQ;
        rebuildPath();
        if (handle != nullptr)
            handle->setX (value);
    }
    else if (index == band.engageParam || index == band.slopeParam)
    {
        // Each callback carries only one of the two parameters, so the order is read from the
        // store.
        const auto order = orderFromStore (store, band.engageParam, band.slopeParam);
        if (order == cachedOrder)
            return;
        cachedOrder = order;
        const bool nowActive = juce::roundToInt (store.getAutomatableValue (ENGAGE)) != 0 && order != 0;
        if (nowActive != active)
            setActive (nowActive);
        // Order 0 leaves the drawn slope alone. Switching off at order 2 keeps displayOrder at 2;
        // a slope change while off still reads as 0 and returns above; switching on again then
        // gives 1 and rebuilds.
        if (order != 0 && order != displayOrder)
        {
            displayOrder = order;
            rebuildPath();
        }
        if (handle != nullptr)
            handle->setQ ((float) order);
    }
}

void DigitalPartGraphNode::nonAutomatableParamChanged (int index, const juce::var& value)
{
    if (offThread.onMessageThreadElseDefer())
        applyNonAutomatable (index, value);
}

void DigitalPartGraphNode::applyNonAutomatable (int index, const juce::var& value)
{
    if (! applyPointerValue (index, value) && index == band.dragValue)
        takeDragValue (value);
}

void DigitalPartGraphNode::takeDragValue (const juce::var& value)
{
    // Values that are not numbers, NaN and infinities stop here, before they can reach the store.
    if (! (value.isDouble() || value.isInt() || value.isInt64()) || ! std::isfinite ((double) value))
        return;
    const auto range = store.getParameterRange (band.frequencyParam);
    // jlimit needs its upper limit to be no lower than its lower one, which jmax ensures. With a
    // range of 20 to 20000, a drag to 25000 gives 20000.
    const auto f = (float) juce::jlimit (range.start, juce::jmax (range.start, range.end), (double) value);
    // Comparing after the limit means that dragging further past an end writes nothing more.
    if (f == cachedFrequency)
        return;
    cachedFrequency = displayFrequency = f;
    q = displayQ;
    store.setAutomatableValue (this, band.frequencyParam, f);
    if (handle != nullptr)
        handle->setX (f);
    rebuildPath();
}

void DigitalPartGraphNode::refreshFromStore()
{
    // A deferred refresh can arrive after listening was switched off.
    if (! listening)
        return;
    // The drag value is not in this list, so an old drag position is not replayed over the stored
    // cutoff.
    for (auto index : mouseValues)
        applyNonAutomatable (index, store.getNonAutomatableValue (index));
    // updateFromParams draws with displayOrder but does not set it, so the stored slope is taken
    // over first.
    const auto order = orderFromStore (store, band.engageParam, band.slopeParam);
    if (order != 0)
        displayOrder = order;
    updateFromParams();
}
