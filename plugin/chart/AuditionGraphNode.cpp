/*
 * Shades the chart on the outer sides of a window that belongs to one band. A band number from the
 * store picks the window in applyBand, placeWindow records its edges, and rebuildPath turns them
 * into pixel rectangles that paint fills at the current alphas. Changes to the band's controls
 * move the window without starting a fade. Listener calls off the message thread do nothing
 * themselves; refreshFromStore makes up for them later.
 */
#include "plugin/chart/AuditionGraphNode.h"
#include "plugin/chart/SwitchFrequency.h"
#include "plugin/core/KVQqParamsManager.h"
#include "library/editor/VtScaleFactor.h"

#include <cmath>

namespace
{
// Engage and slope of the two filters are followed too, although the window comes from the
// frequency alone: a change of either places the same window again.
constexpr int followedParams[] { HPF_FREQUENCY, HPF_ENGAGE, HPF_SLOPE, LPF_FREQUENCY, LPF_ENGAGE, LPF_SLOPE,
                                 LO_HZ, HI_BOOST_CURVE, HI_BOOST_KHZ, HI_CUT_KHZ };
constexpr float shownFill = 0.65f;
constexpr float shownLine = 1.0f;
}

AuditionGraphNode::AuditionGraphNode (KVQqParamsManager& s)
    : GraphColouredNode (shadeColour()), store (s)
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
    setListening (true);
}

AuditionGraphNode::~AuditionGraphNode()
{
    setListening (false);
}

void AuditionGraphNode::setListening (bool on)
{
    // Repeated calls with the same state must not register the listeners twice.
    if (on == listening)
        return;

    listening = on;

    if (on)
    {
        store.addNonAutomatableListener (this, SCALE_FACTOR, false);
        store.addNonAutomatableListener (this, AUDITING_OPTION, false);
        for (auto index : followedParams)
            store.addAutomatableListener (this, index, false);
        return;
    }

    store.removeNonAutomatableListener (this, SCALE_FACTOR);
    store.removeNonAutomatableListener (this, AUDITING_OPTION);
    // This one is added by auditingOptionChanged, not above, but it has to go here too, since the
    // option may still be on when listening ends.
    store.removeNonAutomatableListener (this, FILTER_AUDITION);
    listeningToAudition = false;
    for (auto index : followedParams)
        store.removeAutomatableListener (this, index);
}

void AuditionGraphNode::setSize (int w, int h, bool propagate)
{
    GraphNodeWithPath::setSize (w, h, propagate);
    // The margins are fractions of the width, so the band is applied again instead of just
    // redrawing the old window.
    updateFromParams();
}

void AuditionGraphNode::setFreqRange (juce::Range<float> range, bool propagate)
{
    GraphNode::setFreqRange (range, propagate);
    // Edges are kept as frequencies, so a new range needs no new window, just new columns. Before
    // the first size there are none to map to.
    if (width > 0)
        rebuildPath();
}

void AuditionGraphNode::setDbRange (juce::Range<float> range, bool propagate)
{
    GraphNodeWithPath::setDbRange (range, propagate);
}

void AuditionGraphNode::resized()
{
    // This is the three-argument overload above, which takes the component's bounds over into the
    // chart node; it is not Component::setSize.
    setSize (getWidth(), getHeight(), false);
}

void AuditionGraphNode::updateFromParams()
{
    if (! (bool) store.getNonAutomatableValue (AUDITING_OPTION))
        return;

    // No band has this number, so the current one is applied afresh.
    auditionBand = numBands;
    nonAutomatableParamChanged (FILTER_AUDITION, store.getNonAutomatableValue (FILTER_AUDITION));
}

void AuditionGraphNode::nonAutomatableParamChanged (int index, const juce::var& value)
{
    if (! offThread.onMessageThreadElseDefer())
        return;

    if (index == SCALE_FACTOR)
    {
        scale = juce::vtScaleFactor (value);
        rebuildPath();
    }
    else if (index == AUDITING_OPTION)
    {
        auditingOptionChanged ((bool) value);
    }
    else if (index == FILTER_AUDITION)
    {
        // Anything that is not a number becomes -1. applyBand refuses that, so the shade stays as
        // it was, and no control matches the band any more.
        const int band = value.isInt() || value.isInt64() || value.isDouble() || value.isBool() ? (int) value : -1;
        // Storing the band and comparing it with the old one in one step keeps a repeated number
        // from starting the fade again.
        if (band != auditionBand.exchange (band))
            applyBand (band);
    }
}

void AuditionGraphNode::auditingOptionChanged (bool on)
{
    if (on)
    {
        listeningToAudition = true;
        store.addNonAutomatableListener (this, FILTER_AUDITION, false);
        return;
    }

    active = false;
    updateVisualState();
    startAuditionFade();

    // The reset is written before the listener goes, so this node can still hear it and
    // auditionBand can return to none. With the old band left there, its controls would go on
    // placing windows.
    if ((int) store.getNonAutomatableValue (FILTER_AUDITION) != none)
        store.setNonAutomatableValue (nullptr, FILTER_AUDITION, (int) none);

    store.removeNonAutomatableListener (this, FILTER_AUDITION);
    listeningToAudition = false;
}

void AuditionGraphNode::applyBand (int band)
{
    // Numbers outside 0 to 6 leave window and fade untouched.
    if (band < none || band >= numBands)
        return;

    if (band == none)
    {
        active = false;
        updateVisualState();
        startAuditionFade();
        return;
    }

    const auto w = (float) width;

    // An edge of -1 stands on the side that is not shaded and is not read by rebuildPath. Margins
    // widen the window beyond the band's frequency: with a width of 700 and LO_HZ at column 200,
    // loBoost has a margin of 100 and shades from column 300 to the right.
    switch (band)
    {
        case hpf: placeWindow (-1.0f, store.getAutomatableValue (HPF_FREQUENCY), false, true, 0.0f); break;
        case lpf: placeWindow (store.getAutomatableValue (LPF_FREQUENCY), -1.0f, true, false, 0.0f); break;
        case loBoost:
        case loCut: placeWindow (-1.0f, switchFrequency (LO_HZ, store.getAutomatableValue (LO_HZ)), false, true, w / 7.0f); break;
        case hiBoost:
        {
            const auto f = switchFrequency (HI_BOOST_KHZ, store.getAutomatableValue (HI_BOOST_KHZ));
            placeWindow (f, f, true, true, hiBoostMargin (store.getAutomatableValue (HI_BOOST_CURVE)));
            break;
        }
        case hiCut: placeWindow (switchFrequency (HI_CUT_KHZ, store.getAutomatableValue (HI_CUT_KHZ)), -1.0f, true, false, w * 0.125f); break;
        default: break;
    }

    active = true;
    updateVisualState();
    rebuildPath();
    startAuditionFade();
}

void AuditionGraphNode::automatableParamChanged (int index, float value)
{
    if (! offThread.onMessageThreadElseDefer())
        return;

    // The control that changed is taken from the argument and its partner from the store. With no
    // band auditioned nothing matches, and the paths stay as they are.
    const auto band = auditionBand.load();
    const auto w = (float) width;

    if (index == LO_HZ && (band == loBoost || band == loCut))
        placeWindow (lowEdgeFrequency, switchFrequency (LO_HZ, value), false, true, w / 7.0f);
    else if (index == HI_BOOST_CURVE && band == hiBoost)
    {
        const auto f = switchFrequency (HI_BOOST_KHZ, store.getAutomatableValue (HI_BOOST_KHZ));
        placeWindow (f, f, true, true, hiBoostMargin (value));
    }
    else if (index == HI_BOOST_KHZ && band == hiBoost)
    {
        const auto f = switchFrequency (HI_BOOST_KHZ, value);
        placeWindow (f, f, true, true, hiBoostMargin (store.getAutomatableValue (HI_BOOST_CURVE)));
    }
    else if (index == HI_CUT_KHZ && band == hiCut)
        placeWindow (switchFrequency (HI_CUT_KHZ, value), highEdgeFrequency, true, false, w * 0.125f);
    else if ((index == HPF_FREQUENCY || index == HPF_ENGAGE || index == HPF_SLOPE) && band == hpf)
        placeWindow (lowEdgeFrequency, index == HPF_FREQUENCY ? value : store.getAutomatableValue (HPF_FREQUENCY), false, true, 0.0f);
    else if ((index == LPF_FREQUENCY || index == LPF_ENGAGE || index == LPF_SLOPE) && band == lpf)
        placeWindow (index == LPF_FREQUENCY ? value : store.getAutomatableValue (LPF_FREQUENCY), highEdgeFrequency, true, false, 0.0f);
    else
        return;

    rebuildPath();
}

// Records the window without drawing it; the caller has to run rebuildPath afterwards.
void AuditionGraphNode::placeWindow (float low, float high, bool left, bool right, float margin)
{
    lowEdgeFrequency = low;
    highEdgeFrequency = high;
    shadeLeft = left ? 1 : 0;
    shadeRight = right ? 1 : 0;
    edgeMargin = margin;
}

float AuditionGraphNode::hiBoostMargin (float curve) const noexcept
{
    // Grows in a straight line with the curve control: for a width of 800 it is 100 at curve 0,
    // 150 at 5 and 200 at 10. It applies on both sides of the frequency, so the window is twice as
    // wide.
    return (float) width * 0.125f * (curve / 10.0f + 1.0f);
}

void AuditionGraphNode::rebuildPath()
{
    firstPath.clear();
    secondPath.clear();

    const auto h = (float) height;

    if (shadeLeft != 0)
    {
        // Cutting to a whole pixel keeps the border of the shade sharp. The line is two pixels
        // wide and straddles it: a border at 300 gives a line from 299 to 301.
        const auto x = (float) (int) ((float) columnOf (lowEdgeFrequency) - edgeMargin);
        secondPath.addRectangle (x - 1.0f, 0.0f, 2.0f, h);
        firstPath.addRectangle (0.0f, 0.0f, x, h);
    }

    if (shadeRight != 0)
    {
        const auto x = (float) (int) ((float) columnOf (highEdgeFrequency) + edgeMargin);
        secondPath.addRectangle (x - 1.0f, -1.0f, 2.0f, h);
        firstPath.addRectangle (x, 0.0f, (float) width - x, h);
    }

    repaint();
}

void AuditionGraphNode::paint (juce::Graphics& g)
{
    fillAtAlpha (g, firstPath, shadeColour(), fillAlpha);
    fillAtAlpha (g, secondPath, shadeColour(), lineAlpha);
}

void AuditionGraphNode::updateVisualState()
{
    // Going from one band to another keeps the region shown, so the targets stay and the window
    // jumps to its new place at full strength.
    if (active == regionShown)
        return;

    regionShown = active;
    setTargets (regionShown ? shownFill : 0.0f, regionShown ? shownLine : 0.0f);
}

void AuditionGraphNode::finishAnimation()
{
    GraphColouredNode::finishAnimation();
    if (! regionShown)
        setVisible (false);
}

void AuditionGraphNode::startAuditionFade()
{
    // An earlier fade-out may have hidden the component, so it is shown before each fade. If
    // nothing is to be shaded, finishAnimation hides it again.
    setVisible (true);
    fade.start();
}

// What listener calls from another thread would have done, read again here.
void AuditionGraphNode::refreshFromStore()
{
    scale = juce::vtScaleFactor (store.getNonAutomatableValue (SCALE_FACTOR));
    const bool option = (bool) store.getNonAutomatableValue (AUDITING_OPTION);

    // listeningToAudition tells which state of the option was last applied, so a difference means
    // that a switch was missed.
    if (option != listeningToAudition)
        auditingOptionChanged (option); // switching it on applies the current band
    else
        updateFromParams();
}
