/*
 * Keeps the curve of a single band in step with the parameter store and the mouse. Store
 * notifications come in through two listener callbacks, update passiveState and the cached knob,
 * curve and frequency, then call for a new path. The curve needs its steps in order: initGrid
 * sizes the buffers, computeCurve fills them with dB, and curveComputed reads the anchor out of
 * them. A Band descriptor supplies the parameter indices and setter pointers, so the same code
 * serves four bands.
 */
#include "plugin/chart/PassivePartGraphNode.h"

#include "plugin/core/KVQqParamsManager.h"

#include <cmath>

namespace
{
// Both listened to in setListening and re-read in refreshFromStore, so a value added here is
// picked up on either route.
constexpr int mouseValues[] { MOUSE_OVER_EDITOR, MOUSE_OVER_FILTER, MOUSE_DRAG_FILTER, SCALE_FACTOR };

// PassiveStateBlock does not clamp, so knob values pass through here before they reach a setter or
// a cache.
float clampKnob (float v) noexcept { return juce::jlimit (0.0f, 10.0f, v); }
} // namespace

using PSB = PassiveStateBlock;

// Fields are positional. A curveParam of -1 goes with a null setCurve, so code must test
// curveParam before calling through that pointer. Both low bands name LO_HZ and the same frequency
// slot.
const PassivePartGraphNode::Band PassivePartGraphNode::loBoost {
    4, LO_BOOST, -1, LO_HZ, HANDLE_XY_DRAG_LO_BOOST, PSB::loHzSlot, &PSB::setLoBoost, nullptr, &PSB::setLoHz, true
};
const PassivePartGraphNode::Band PassivePartGraphNode::loCut {
    8, LO_CUT, -1, LO_HZ, HANDLE_XY_DRAG_LO_CUT, PSB::loHzSlot, &PSB::setLoCut, nullptr, &PSB::setLoHz, true
};
const PassivePartGraphNode::Band PassivePartGraphNode::hiBoost {
    16, HI_BOOST, HI_BOOST_CURVE, HI_BOOST_KHZ, HANDLE_XYQ_DRAG_HI_BOOST, PSB::hiBoostKHzSlot,
    &PSB::setHiBoost, &PSB::setHiBoostCurve, &PSB::setHiBoostKHz, false
};
const PassivePartGraphNode::Band PassivePartGraphNode::hiCut {
    32, HI_CUT, -1, HI_CUT_KHZ, HANDLE_XY_DRAG_HI_CUT, PSB::hiCutKHzSlot, &PSB::setHiCut, nullptr, &PSB::setHiCutKHz, false
};

// Only a reference to the Band is kept, so it must outlive the node, as the four static ones do.
PassivePartGraphNode::PassivePartGraphNode (KVQqParamsManager& s, const Band& b, juce::Colour c)
    : VKVQ_GraphPartNode (b.bandId, c), store (s), band (b)
{
}

PassivePartGraphNode::~PassivePartGraphNode()
{
    // Takes the node out of the store's listener lists before its members go. In a destructor this
    // call runs this class's version, even if a subclass overrides it.
    setListening (false);
}

void PassivePartGraphNode::setListening (bool on)
{
    // Registrations change only on a real transition, which keeps adds and removes paired. The
    // handle is told on every call, outside this test.
    if (on != listening)
    {
        listening = on;
        const int automatable[] { ENGAGE, band.knobParam, band.curveParam, band.frequencyParam };
        if (on)
        {
            store.addAutomatableListener (this, ENGAGE, false);
            for (auto index : mouseValues)
                store.addNonAutomatableListener (this, index, false);
            // ENGAGE was registered above, so only indices beyond it are added here; the test also
            // drops the -1 of a band without a curve knob.
            for (auto index : automatable)
                if (index > ENGAGE)
                    store.addAutomatableListener (this, index, false);
            store.addNonAutomatableListener (this, band.dragValue, true);
        }
        else
        {
            for (auto index : automatable)
                if (index >= 0)
                    store.removeAutomatableListener (this, index);
            for (auto index : mouseValues)
                store.removeNonAutomatableListener (this, index);
            store.removeNonAutomatableListener (this, band.dragValue);
        }
    }
    if (handle != nullptr)
        handle->setListening (on);
}

void PassivePartGraphNode::initGrid()
{
    // The buffers are sized before the grid is set up because response keeps raw pointers into
    // them: resizing either later without initLogGrid could leave those pointers dangling. A
    // negative width counts as zero columns.
    curveValues.assign ((size_t) juce::jmax (0, width), 0.0f);
    omegas.assign ((size_t) juce::jmax (0, width), 0.0f);
    response.initLogGrid ((int) freqRange.getStart(), (int) freqRange.getEnd(), (int) curveValues.size(),
                          curveValues.data(), omegas.data());
}

void PassivePartGraphNode::computeCurve()
{
    // The network is multiplied into the values, so they must start at 1, and the conversion to dB
    // must come last, while the values are still linear gains.
    response.fillOnes();
    response.applyPassiveNetwork (passiveState.getNetwork());
    response.toDecibels();
}

void PassivePartGraphNode::curveComputed()
{
    // The curve is still in (column, dB); the anchor is its point at the band's column.
    const auto x = columnOf (passiveState.getSlot (band.frequencySlot));
    // Bounds the lookup by both the width and the buffer. If the band's column is outside, p stays
    // at column 0, 0 dB.
    const auto columns = juce::jmin (width, (int) curveValues.size());
    juce::Point<float> p;
    if (x >= 0 && x < columns)
        p = { (float) x, curveValues[(size_t) x] };
    anchor = p.transformedBy (dbToPixel);
}

void PassivePartGraphNode::updateFromParams()
{
    // Takes all values without comparing them with the caches, and sets the whole of passiveState
    // before the single rebuild.
    knob = clampKnob (store.getAutomatableValue (band.knobParam));
    frequency = KVQqParamsManager::switchIndexToValue (band.frequencyParam, (int) store.getAutomatableValue (band.frequencyParam));
    (passiveState.*band.setKnob) (knob);
    (passiveState.*band.setFrequency) (frequency);
    if (band.curveParam >= 0)
    {
        curve = clampKnob (store.getAutomatableValue (band.curveParam));
        (passiveState.*band.setCurve) (curve);
    }
    rebuildPath();
    if (handle != nullptr)
        handle->setValues (frequency, knob, band.curveParam >= 0 ? curve : 0.0f);
}

void PassivePartGraphNode::automatableParamChanged (int index, float value)
{
    // Off the message thread the index and value are dropped here; refreshFromStore later reads
    // what the store holds by then.
    if (offThread.onMessageThreadElseDefer())
        applyAutomatable (index, value);
}

void PassivePartGraphNode::applyAutomatable (int index, float value)
{
    if (index == ENGAGE)
    {
        applyEngage (value);
    }
    else if (index == band.knobParam || index == band.curveParam)
    {
        const auto k = clampKnob (value);
        auto& cache = index == band.knobParam ? knob : curve;
        // Compares after clamping, so with 10 cached an incoming 12 becomes 10 and costs no
        // rebuild. The caches start at -1, outside 0..10, so the first value always gets through.
        if (k == cache)
            return;
        cache = k;
        (passiveState.*(index == band.knobParam ? band.setKnob : band.setCurve)) (k);
        rebuildPath();
        if (handle != nullptr)
            index == band.knobParam ? handle->setY (k) : handle->setQ (k);
    }
    else if (index == band.frequencyParam)
    {
        const auto f = KVQqParamsManager::switchIndexToValue (index, juce::roundToInt (value));
        // A drag may leave a frequency between switch positions here, so the same position
        // arriving again can still differ and snap the curve to it.
        if (f == frequency)
            return;
        frequency = f;
        (passiveState.*band.setFrequency) (f);
        rebuildPath();
        if (handle != nullptr)
            handle->setX (f);
    }
}

void PassivePartGraphNode::applyEngage (float value)
{
    // Rounds before testing: 0.4 gives inactive, 0.6 active.
    setActive (juce::roundToInt (value) != 0);
    passActiveToHandle();
}

void PassivePartGraphNode::nonAutomatableParamChanged (int index, const juce::var& value)
{
    if (offThread.onMessageThreadElseDefer())
        applyNonAutomatable (index, value);
}

void PassivePartGraphNode::applyNonAutomatable (int index, const juce::var& value)
{
    // applyPointerValue gets each value first; only one it declines, under this band's own
    // dragValue index, is read as a drag.
    if (! applyPointerValue (index, value) && index == band.dragValue)
        takeDragValue (value);
}

void PassivePartGraphNode::takeDragValue (const juce::var& value)
{
    // Expects frequency, knob and, for a band with a curve knob, curve, in that order. Everything
    // is checked into v before any member changes, so a malformed value leaves the node as it was.
    const auto* elements = value.getArray();
    if (elements == nullptr || elements->size() != numKnobs())
        return;
    double v[3] {};
    for (int i = 0; i < numKnobs(); ++i)
    {
        const auto& e = elements->getReference (i);
        if (! (e.isDouble() || e.isInt() || e.isInt64()) || ! std::isfinite ((double) e))
            return;
        v[i] = (double) e;
    }

    // The inner jmax keeps the upper limit from falling below the lower one, which jlimit
    // requires.
    const auto range = store.getPhysicalRange (band.frequencyParam);
    frequency = (float) juce::jlimit (range.start, juce::jmax (range.start, range.end), v[0]);
    knob = clampKnob ((float) v[1]);
    (passiveState.*band.setFrequency) (frequency);
    (passiveState.*band.setKnob) (knob);
    if (band.curveParam >= 0)
    {
        curve = clampKnob ((float) v[2]);
        (passiveState.*band.setCurve) (curve);
    }

    // Only the store gets a switch position; frequency and passiveState keep the continuous value,
    // so the curve moves smoothly between positions.
    const auto position = (float) KVQqParamsManager::valueToSwitchIndex (band.frequencyParam, frequency);
    if (band.frequencyWrittenFirst)
        store.setAutomatableValue (this, band.frequencyParam, position);
    store.setAutomatableValue (this, band.knobParam, knob);
    if (band.curveParam >= 0)
        store.setAutomatableValue (this, band.curveParam, curve);
    if (! band.frequencyWrittenFirst)
        store.setAutomatableValue (this, band.frequencyParam, position);

    if (handle != nullptr)
    {
        handle->setY (knob);
        handle->setX (frequency);
        if (band.curveParam >= 0)
            handle->setQ (curve);
    }
    rebuildPath();
}

void PassivePartGraphNode::refreshFromStore()
{
    // A deferred refresh can run after listening has been switched off, and must then change
    // nothing.
    if (! listening)
        return;
    applyEngage (store.getAutomatableValue (ENGAGE));
    for (auto index : mouseValues)
        applyNonAutomatable (index, store.getNonAutomatableValue (index));

    // While its handle is dragged, the values are taken one by one as they
    // would be on the message thread, so the handle keeps what is dragged.
    if (handle != nullptr && handle->isDragging())
    {
        // applyAutomatable skips values equal to the caches, so only real changes reach the
        // dragged handle, whereas updateFromParams would overwrite all its values.
        for (auto index : { band.knobParam, band.curveParam, band.frequencyParam })
            if (index >= 0)
                applyAutomatable (index, store.getAutomatableValue (index));
        return;
    }
    updateFromParams();
}
