/*
 * Keeps copies of the store's controls and turns them into the total curve, painted together with
 * the band nodes. A control change passes through applyAutomatable, which updates the copies and
 * the passive state, and then rebuildPath applies the passive network to a copy of the digital
 * filters' product, converts to decibels and builds the fill and the line. The grids made by
 * initGrids must exist first, so nothing is drawn before a size is set. Hovering changes the paint
 * order and the alpha targets, which animate approaches step by step.
 */
#include "plugin/chart/ChannelGraphNode.h"

#include "plugin/chart/GraphColouredNode.h"
#include "plugin/chart/HiBoostPartGraphNode.h"
#include "plugin/chart/HiCutPartGraphNode.h"
#include "plugin/chart/HpfPartGraphNode.h"
#include "plugin/chart/LoBoostPartGraphNode.h"
#include "plugin/chart/LoCutPartGraphNode.h"
#include "plugin/chart/LpfPartGraphNode.h"
#include "plugin/chart/SwitchFrequency.h"
#include "plugin/core/KVQqParamsManager.h"
#include "library/editor/VtScaleFactor.h"

#include <algorithm>

namespace
{
constexpr int automatableValues[] { HPF_ENGAGE, HPF_FREQUENCY, HPF_SLOPE, LPF_ENGAGE, LPF_FREQUENCY, LPF_SLOPE, ENGAGE,
                                    LO_CUT, LO_BOOST, LO_HZ, HI_CUT, HI_CUT_KHZ, HI_BOOST, HI_BOOST_CURVE, HI_BOOST_KHZ };
constexpr int nonAutomatableValues[] { ANALYSER_HEIGHT, MOUSE_OVER_EDITOR, MOUSE_OVER_FILTER, SCALE_FACTOR };
// This is the painting order that updatePaintOrder restores. Until it first runs, the bands are
// painted in the order they were added.
constexpr int bandIds[] { 1, 2, 4, 8, 16, 32 };
constexpr int noBand = 128;
constexpr float displayQ = 0.707f;
} // namespace

ChannelGraphNode::ChannelGraphNode (KVQqParamsManager& s) : store (s)
{
    // The same pair of values as in updateTargets, so the line starts at its resting strength and
    // does not fade in.
    lineAlpha = juce::roundToInt (store.getAutomatableValue (ENGAGE)) != 0 ? 1.0f : 0.7f;
}

std::unique_ptr<ChannelGraphNode> ChannelGraphNode::createWithBands (KVQqParamsManager& s)
{
    auto graph = std::make_unique<ChannelGraphNode> (s);
    // Later bands are painted over earlier ones, so at first the two filters lie on top.
    graph->addChild (std::make_unique<LoBoostPartGraphNode> (s));
    graph->addChild (std::make_unique<LoCutPartGraphNode> (s));
    graph->addChild (std::make_unique<HiBoostPartGraphNode> (s));
    graph->addChild (std::make_unique<HiCutPartGraphNode> (s));
    graph->addChild (std::make_unique<HpfPartGraphNode> (s));
    graph->addChild (std::make_unique<LpfPartGraphNode> (s));
    return graph;
}

ChannelGraphNode::~ChannelGraphNode()
{
    // Done here because setListening is virtual: once this destructor has finished, a base
    // destructor would no longer reach this class's version, and the store would keep pointers to
    // a dead listener.
    setListeningRecursive (*this, false);
}

void ChannelGraphNode::addChild (std::unique_ptr<GraphNode> child)
{
    // The cast has to come before the move, which leaves child empty. bandNodes keeps plain
    // pointers and owns nothing, and an id must be added once, or it would stand in paintOrder
    // twice.
    auto* bandNode = dynamic_cast<VKVQ_GraphPartNode*> (child.get());
    GraphMainNode::addChild (std::move (child));
    if (bandNode != nullptr)
    {
        bandNodes[bandNode->getBandId()] = bandNode;
        paintOrder.push_back (bandNode->getBandId());
    }
}

VKVQ_GraphPartNode* ChannelGraphNode::getBandNode (int bandId) const
{
    const auto it = bandNodes.find (bandId);
    return it != bandNodes.end() ? it->second : nullptr;
}

void ChannelGraphNode::setListening (bool on)
{
    if (on == listening)
        return;
    listening = on;
    for (auto index : automatableValues)
        on ? store.addAutomatableListener (this, index, false) : store.removeAutomatableListener (this, index);
    for (auto index : nonAutomatableValues)
        on ? store.addNonAutomatableListener (this, index, false) : store.removeNonAutomatableListener (this, index);
}

// Makes one sample per pixel column. passive and digital work on these vectors through the raw
// pointers given to them below, so the vectors must not be resized anywhere else without setting
// up both grids again.
void ChannelGraphNode::initGrids()
{
    const auto n = (size_t) juce::jmax (0, width);
    values.assign (n, 1.0f);
    omegas.assign (n, 0.0f);
    frequencies.assign (n, 0.0f);
    digitalProduct.assign (n, 1.0f);
    const auto fmin = (int) freqRange.getStart(), fmax = (int) freqRange.getEnd();
    passive.initLogGrid (fmin, fmax, (int) n, values.data(), omegas.data());
    digital.initDisplayGrid (fmin, fmax, (int) n, digitalProduct.data(), frequencies.data());
    // The product has just been reset to ones, so the filters must be applied again before it is
    // used.
    digitalStale = true;
}

void ChannelGraphNode::setSize (int w, int h, bool propagate)
{
    GraphNodeWithPath::setSize (w, h, propagate);
    // A line point takes three values in a juce::Path. For 1000 columns the outline needs about
    // 3000, and 3200 are reserved, so the path need not grow while it is built.
    if (canMapDb())
        totalFillPath.preallocateSpace (juce::roundToInt (3.2 * width));
    // The grids come first because updateFromParams ends in rebuildPath, which reads them.
    initGrids();
    updateFromParams();
}

void ChannelGraphNode::setFreqRange (juce::Range<float> range, bool propagate)
{
    GraphMainNode::setFreqRange (range, propagate);
    // Without a width there is no grid to build; the setSize that brings one reads the new range.
    if (width >= 1)
    {
        initGrids();
        updateFromParams();
    }
}

// Takes every control afresh without comparing, for the times when it is not known what changed.
// Knobs are held to 0 to 10, the same limits as in applyAutomatable, so that a later call with an
// unchanged value is recognised.
void ChannelGraphNode::updateFromParams()
{
    engaged = juce::roundToInt (store.getAutomatableValue (ENGAGE)) != 0;
    auto knob = [this] (int index) { return juce::jlimit (0.0f, 10.0f, store.getAutomatableValue (index)); };
    loBoost = knob (LO_BOOST);
    loCut = knob (LO_CUT);
    hiBoost = knob (HI_BOOST);
    hiBoostCurve = knob (HI_BOOST_CURVE);
    hiCut = knob (HI_CUT);
    loHz = switchFrequency (LO_HZ, store.getAutomatableValue (LO_HZ));
    hiBoostKHz = switchFrequency (HI_BOOST_KHZ, store.getAutomatableValue (HI_BOOST_KHZ));
    hiCutKHz = switchFrequency (HI_CUT_KHZ, store.getAutomatableValue (HI_CUT_KHZ));
    hpfCached = hpfFrequency = store.getAutomatableValue (HPF_FREQUENCY);
    lpfCached = lpfFrequency = store.getAutomatableValue (LPF_FREQUENCY);
    hpfOrder = DigitalPartGraphNode::orderFromStore (store, HPF_ENGAGE, HPF_SLOPE);
    lpfOrder = DigitalPartGraphNode::orderFromStore (store, LPF_ENGAGE, LPF_SLOPE);
    digitalStale = true;
    passiveState.setLoCut (loCut);
    passiveState.setLoBoost (loBoost);
    passiveState.setLoHz (loHz);
    passiveState.setHiCut (hiCut);
    passiveState.setHiCutKHz (hiCutKHz);
    passiveState.setHiBoost (hiBoost);
    passiveState.setHiBoostCurve (hiBoostCurve);
    passiveState.setHiBoostKHz (hiBoostKHz);
    setEngaged (engaged);
    rebuildPath();
}

void ChannelGraphNode::computeDigitalProduct()
{
    // The filters are applied one after the other to the same array, so it has to start at ones;
    // otherwise the previous result would be filtered again. An order of 0 leaves a filter out,
    // and 2 sets the last argument.
    digital.fillOnes();
    if (hpfOrder != 0)
        digital.applyHighPass (hpfFrequency, displayQ, hpfOrder == 2);
    if (lpfOrder != 0)
        digital.applyLowPass (lpfFrequency, displayQ, lpfOrder == 2);
    digitalStale = false;
}

void ChannelGraphNode::rebuildPath()
{
    // The smaller of the two counts keeps the loops inside the grids when the width has changed
    // and initGrids has not yet run.
    const auto n = juce::jmin (width, (int) values.size());
    if (n <= 0)
        return;
    if (engaged)
    {
        if (digitalStale)
            computeDigitalProduct();
        // The passive network and the decibel conversion work in place on values, so they get a
        // copy. Turning LO_BOOST then reuses the digital product, while a new HPF_FREQUENCY marks
        // it stale and has it computed again.
        std::copy (digitalProduct.begin(), digitalProduct.begin() + n, values.begin());
        passive.applyPassiveNetwork (passiveState.getNetwork());
    }
    else
    {
        // A gain of 1 is 0 dB, so a disengaged channel shows a flat line. A stale product stays
        // marked until the channel is engaged again.
        std::fill (values.begin(), values.begin() + n, 1.0f);
    }
    passive.toDecibels();

    totalFillPath.clear();
    firstPath.clear();
    // Both paths are first built with columns across and decibels upwards. The fill starts and
    // ends on the 0 dB line, so boosts and cuts are filled towards it from either side.
    totalFillPath.startNewSubPath (0.0f, 0.0f);
    totalFillPath.lineTo (0.0f, values[0]);
    firstPath.startNewSubPath (0.0f, values[0]);
    for (int i = 1; i < n; ++i)
    {
        totalFillPath.lineTo ((float) i, values[(size_t) i]);
        firstPath.lineTo ((float) i, values[(size_t) i]);
    }
    totalFillPath.lineTo ((float) width, 0.0f);
    totalFillPath.closeSubPath();

    updateDbToPixel();
    // The line becomes the outline of its own stroke here, which is why paint fills firstPath and
    // needs no stroke at each repaint.
    strokeInPlace (firstPath, 2.5f * scale);
    totalFillPath.applyTransform (dbToPixel);
    GraphNode::childChanged (this);
}

void ChannelGraphNode::paint (juce::Graphics& g)
{
    // Band curves lie lowest, then the total fill and the total line. The handles wait for a
    // second pass at the end so that no curve covers them.
    for (auto id : paintOrder)
        if (auto* node = getBandNode (id))
            node->paint (g);
    if (fillAlpha > 0.0f)
    {
        g.setColour (totalColour().withAlpha (GraphColouredNode::alphaByte (fillAlpha)));
        g.fillPath (totalFillPath);
    }
    // An invisible line still costs its edge table.
    if (lineAlpha > 0.0f)
    {
        g.setColour (totalColour().withAlpha (GraphColouredNode::alphaByte (lineAlpha)));
        g.fillPath (firstPath);
    }
    for (auto id : paintOrder)
        if (auto* node = getBandNode (id))
            if (auto* h = node->getHandle())
                h->paint (g);
}

void ChannelGraphNode::setNoBandHovered (bool b)
{
    GraphMainNode::setNoBandHovered (b);
    updateTargets();
}

void ChannelGraphNode::setEngaged (bool b)
{
    GraphMainNode::setEngaged (b);
    updateTargets();
}

void ChannelGraphNode::updateTargets()
{
    // With no band hovered the fill aims at 0.1 when engaged and 0.05 when not; hovering a band
    // takes it to 0, so that band's own curve stands out. The line depends on engagement alone.
    const auto fill = noBandHovered ? (engaged ? 0.1f : 0.05f) : 0.0f;
    const auto line = engaged ? 1.0f : 0.7f;
    // Unchanged targets leave a running fade with the velocity it has.
    if (fill == fillTarget && line == lineTarget)
        return;
    fillTarget = fill;
    lineTarget = line;
    // The velocity is taken from the present alpha, so a fade turned round halfway goes on from
    // where it is.
    fillVelocity = GraphColouredNode::velocityTowards (fillTarget, fillAlpha);
    lineVelocity = GraphColouredNode::velocityTowards (lineTarget, lineAlpha);
    GraphNode::childChanged (this);
}

void ChannelGraphNode::animate (double elapsedMs)
{
    GraphMainNode::animate (elapsedMs);
    fillAlpha = GraphColouredNode::stepAlpha (fillAlpha, fillVelocity, fillTarget, elapsedMs);
    lineAlpha = GraphColouredNode::stepAlpha (lineAlpha, lineVelocity, lineTarget, elapsedMs);
}

void ChannelGraphNode::finishAnimation()
{
    GraphMainNode::finishAnimation();
    // Sets the exact end values, wherever the last step left the alphas, and clears the velocities
    // so that a later step starts from rest.
    fillAlpha = juce::jlimit (0.0f, 1.0f, fillTarget);
    lineAlpha = juce::jlimit (0.0f, 1.0f, lineTarget);
    fillVelocity = lineVelocity = 0.0f;
}

void ChannelGraphNode::automatableParamChanged (int index, float value)
{
    if (! offThread.onMessageThreadElseDefer())
        return;
    // A value that changes nothing in the model costs no new path.
    if (applyAutomatable (index, value))
        rebuildPath();
}

// Brings one control into the total curve's model; false when nothing changed.
bool ChannelGraphNode::applyAutomatable (int index, float value)
{
    auto takeKnob = [value] (float& cache, auto setter, PassiveStateBlock& state) {
        // Clamping comes before the comparison: 11 followed by 12 gives 10 both times, and the
        // second call reports no change.
        const auto k = juce::jlimit (0.0f, 10.0f, value);
        if (k == cache)
            return false;
        cache = k;
        (state.*setter) (k);
        return true;
    };
    auto takeSwitch = [value, index] (float& cache, auto setter, PassiveStateBlock& state) {
        // Compares the mapped frequency, not the raw value, so raw values that map to the same
        // frequency count as unchanged.
        const auto f = switchFrequency (index, value);
        if (f == cache)
            return false;
        cache = f;
        (state.*setter) (f);
        return true;
    };
    auto takeOrder = [this] (int& cache, int engage, int slope) {
        // The order depends on engage and slope together, so both are read from the store and the
        // listener's value is not used. The store must therefore already hold the new value when
        // it calls.
        const auto order = DigitalPartGraphNode::orderFromStore (store, engage, slope);
        if (order == cache)
            return false;
        cache = order;
        digitalStale = true;
        return true;
    };

    switch (index)
    {
        case ENGAGE:
        {
            const bool e = juce::roundToInt (value) != 0;
            if (e == engaged)
                return false;
            // The digital product does not depend on ENGAGE, so it is not marked stale here. The
            // caller's rebuildPath picks the curve or the flat line.
            setEngaged (e);
            return true;
        }
        case LO_BOOST: return takeKnob (loBoost, &PassiveStateBlock::setLoBoost, passiveState);
        case LO_CUT: return takeKnob (loCut, &PassiveStateBlock::setLoCut, passiveState);
        case HI_BOOST: return takeKnob (hiBoost, &PassiveStateBlock::setHiBoost, passiveState);
        case HI_BOOST_CURVE: return takeKnob (hiBoostCurve, &PassiveStateBlock::setHiBoostCurve, passiveState);
        case HI_CUT: return takeKnob (hiCut, &PassiveStateBlock::setHiCut, passiveState);
        case LO_HZ: return takeSwitch (loHz, &PassiveStateBlock::setLoHz, passiveState);
        case HI_BOOST_KHZ: return takeSwitch (hiBoostKHz, &PassiveStateBlock::setHiBoostKHz, passiveState);
        case HI_CUT_KHZ: return takeSwitch (hiCutKHz, &PassiveStateBlock::setHiCutKHz, passiveState);
        case HPF_FREQUENCY:
        case LPF_FREQUENCY:
        {
            auto& cache = index == HPF_FREQUENCY ? hpfCached : lpfCached;
            if (value == cache)
                return false;
            cache = value;
            (index == HPF_FREQUENCY ? hpfFrequency : lpfFrequency) = value;
            // Without this mark rebuildPath would copy the product of the old frequency.
            digitalStale = true;
            return true;
        }
        case HPF_ENGAGE:
        case HPF_SLOPE: return takeOrder (hpfOrder, HPF_ENGAGE, HPF_SLOPE);
        case LPF_ENGAGE:
        case LPF_SLOPE: return takeOrder (lpfOrder, LPF_ENGAGE, LPF_SLOPE);
        default: return false;
    }
}

void ChannelGraphNode::nonAutomatableParamChanged (int index, const juce::var& value)
{
    if (offThread.onMessageThreadElseDefer())
        applyNonAutomatable (index, value);
}

void ChannelGraphNode::applyNonAutomatable (int index, const juce::var& value)
{
    if (index == SCALE_FACTOR)
    {
        scale = juce::vtScaleFactor (value);
        // The scale sets the width of the stroked line, which is part of the path, so a repaint
        // alone would keep the old width.
        rebuildPath();
    }
    else if (index == MOUSE_OVER_EDITOR)
    {
        const bool over = (bool) value;
        if (over != mouseOverEditor)
        {
            mouseOverEditor = over;
            GraphNode::childChanged (this);
        }
    }
    else if (index == MOUSE_OVER_FILTER)
    {
        // A value that is not a number counts as no band hovered.
        const int v = value.isInt() || value.isInt64() || value.isDouble() ? (int) value : noBand;
        updatePaintOrder (v);
        setNoBandHovered (v == noBand);
    }
}

void ChannelGraphNode::updatePaintOrder (int hovered)
{
    const bool isBand = std::find (std::begin (bandIds), std::end (bandIds), hovered) != std::end (bandIds);
    paintOrder.clear();
    // Puts the hovered band last and so on top, leaving the others in their usual order: hovering
    // 4 gives 1, 2, 8, 16, 32, 4, and noBand gives 1, 2, 4, 8, 16, 32. Ids without a node are
    // skipped.
    for (auto id : bandIds)
        if (id != hovered && bandNodes.count (id) != 0)
            paintOrder.push_back (id);
    if (isBand && bandNodes.count (hovered) != 0)
        paintOrder.push_back (hovered);
}

void ChannelGraphNode::refreshFromStore()
{
    // A refresh asked for earlier may arrive after listening has ended; it is then ignored.
    if (! listening)
        return;
    // The deferred call does not say which value changed, so all are read. Scale and hover state
    // come first, so the path built by updateFromParams below already uses them.
    for (auto index : nonAutomatableValues)
        applyNonAutomatable (index, store.getNonAutomatableValue (index));
    updateFromParams();
}
