/*
 * Builds the tree of curves, handles and value boxes and turns mouse events into store writes and
 * handle calls. Moves settle which band is hovered and publish it; a press makes the hovered band
 * the pressed one, which drags and the release then follow, while wheel steps and double-clicks go
 * to the hovered band. Handles are looked up through the root for each event, so a missing node
 * just ends the action. Range changes go to the root and the audition region alike, followed by a
 * fresh layout of both.
 */
#include "plugin/chart/ChartPanel.h"
#include "plugin/chart/ChannelGraphNode.h"
#include "plugin/chart/ChannelSwitchGraphNode.h"
#include "plugin/chart/ChartHandle.h"
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/editor/ParameterBands.h"
#include "library/widgets/VtSparseCachedImage.h"

#include <limits>

ChartPanel::ChartPanel (KVQqParamsManager& s)
    : store (s), hoveredBand (noBandId), root (s), pressedBand (noBandId)
{
    auto channelSwitch = std::make_unique<ChannelSwitchGraphNode> (store);
    auto graph = ChannelGraphNode::createWithBands (store);

    // Runs before the graph is moved into the switch below, since the local pointer is empty after
    // that.
    for (auto id : graph->getPaintOrder())
        if (auto* box = graph->getBandNode (id)->getHandle()->getTextBox())
            root.addChildComponent (box);

    channelSwitch->addChild (std::move (graph));
    root.addChild (std::move (channelSwitch));
    root.setVisible (true);
    // The analyser behind repaints a little of the chart every frame: the
    // curves and handles are drawn from a picture of their own, which only
    // their own changes redraw, and only where they are.
    root.setCachedComponentImage (new juce::VtSparseCachedImage (root));
    addAndMakeVisible (root);

    audition = std::make_unique<AuditionGraphNode> (store);
    addChildComponent (*audition);

    // The stored scale is handed over directly as well, so the tree starts from the current value
    // without waiting for it to change.
    root.listenToStore();
    root.nonAutomatableParamChanged (SCALE_FACTOR, store.getNonAutomatableValue (SCALE_FACTOR));
    // Needs the finished tree: the lines are found by walking down from the root.
    forEachValueBoxLine ([this] (juce::Label& line) { line.addListener (this); });
}

ChartPanel::~ChartPanel()
{
    // Done while the root still holds the tree, since the same walk that added the listeners has
    // to find the lines again.
    forEachValueBoxLine ([this] (juce::Label& line) { line.removeListener (this); });
    audition.reset();
}

template <typename Action>
void ChartPanel::forEachValueBoxLine (Action action) const
{
    // A band without a node, a handle or a box is skipped, so the walk also works on a partly
    // filled graph.
    for (auto id : bandIds)
        if (auto* handle = findHandle (id); handle != nullptr && handle->getTextBox() != nullptr)
            for (int i = 0; i < handle->getTextBox()->getNumLines(); ++i)
                action (*handle->getTextBox()->getLine (i));
}

// Gives only the first graph of the switch. The result is null when there is no switch, no graph,
// or a first graph of another type, so callers must check it.
ChannelGraphNode* ChartPanel::getChannelGraph() const
{
    auto* channelSwitch = root.getChannelSwitch();

    if (channelSwitch == nullptr || channelSwitch->getChannelGraphs().empty())
        return nullptr;

    return dynamic_cast<ChannelGraphNode*> (channelSwitch->getChannelGraphs().front());
}

ChartHandle* ChartPanel::findHandle (int bandId) const
{
    auto* graph = getChannelGraph();
    auto* node = graph != nullptr ? graph->getBandNode (bandId) : nullptr;
    return node != nullptr ? node->getHandle() : nullptr;
}

//==============================================================================
void ChartPanel::setFreqRange (float min, float max)
{
    // A max below min collapses to an empty range at min: 100 and 20 become 100 to 100.
    const juce::Range<float> range (min, juce::jmax (min, max));
    root.setFreqRange (range, true);
    audition->setFreqRange (range, false);
    relayoutNodes();
}

void ChartPanel::setDbRange (float min, float max)
{
    const juce::Range<float> range (min, juce::jmax (min, max));
    root.setDbRange (range, true);
    audition->setDbRange (range, false);
    relayoutNodes();
}

void ChartPanel::resized()
{
    root.setBounds (getLocalBounds());
    audition->setBounds (getLocalBounds());
}

void ChartPanel::relayoutNodes()
{
    // The bounds stay the same, but the nodes must lay themselves out on the new range.
    if (getWidth() < 1 || getHeight() < 1)
        return;

    // Called directly because setBounds with an unchanged size would not trigger it.
    root.resized();
    audition->resized();
}

//==============================================================================
int ChartPanel::highlightMaskForBand (int bandId) noexcept
{
    // Only single band ids pass. An id such as 3 would otherwise collect the parameters of both
    // band 1 and band 2 in the bit test below.
    if (std::find (std::begin (bandIds), std::end (bandIds), bandId) == std::end (bandIds))
        return noHighlightBit;

    // A parameter shared by bands (LO Hz) carries every band's bit.
    auto mask = 0;

    // A parameter counts when its id shares a bit with the band: an id of 1 + 2 = 3 matches band 1
    // and band 2, but not band 4. The no-band id is ruled out first, whatever bits it has.
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        if (bandIdForParameter (i) != noBandId && (bandIdForParameter (i) & bandId) != 0)
            mask |= highlightBitForParameter (i);

    return mask;
}

int ChartPanel::pickBandAt (juce::Point<float> p) const
{
    auto best = (int) noBandId;
    auto bestDistance = std::numeric_limits<float>::max();

    for (auto id : bandIds)
    {
        if (auto* handle = findHandle (id))
        {
            const auto d = handle->pickDistance (p);

            // Both comparisons are strict. With bands 1 and 4 both at 150 px, band 1 stays the
            // best; a lone handle at exactly 200 px is not picked.
            if (d < bestDistance && d < pickReach)
            {
                best = id;
                bestDistance = d;
            }
        }
    }

    return best;
}

// Depends on the hover left by the previous move, so the same point can give different bands.
int ChartPanel::hoverBandAt (juce::Point<float> p) const
{
    // Beside overlapping handles a box can lie nearer another band's handle.
    if (auto* handle = findHandle (hoveredBand); handle != nullptr && handle->isValueBoxAt (p))
        return hoveredBand;

    return pickBandAt (p);
}

bool ChartPanel::isValueBoxEditing() const
{
    for (auto id : bandIds)
        if (auto* handle = findHandle (id); handle != nullptr && handle->isEditingValue())
            return true;

    return false;
}

void ChartPanel::write (int index, juce::var value)
{
    store.setNonAutomatableValue (nullptr, index, std::move (value));
}

void ChartPanel::writeCursor (const juce::MouseEvent& e)
{
    write (CHART_CURSOR_XY_COORD, juce::Array<juce::var> { (double) e.position.x, (double) e.position.y });
}

//==============================================================================
void ChartPanel::mouseMove (const juce::MouseEvent& e)
{
    writeCursor (e);

    if (isValueBoxEditing())
        return;

    const auto band = hoverBandAt (e.position);

    // Moves within one band stop here and publish no hover values again.
    if (band == hoveredBand)
        return;

    hoveredBand = band;
    write (MOUSE_OVER_FILTER, band);
    write (MOUSE_OVER_PARAM, highlightMaskForBand (band));
}

void ChartPanel::mouseEnter (const juce::MouseEvent& e)
{
    writeCursor (e);

    if (isValueBoxEditing())
        return;

    write (MOUSE_OVER_CHART, true);
    // Settles the hovered band at once instead of waiting for the first move.
    mouseMove (e);
}

void ChartPanel::mouseExit (const juce::MouseEvent&)
{
    if (! isValueBoxEditing())
        endHover();
}

// The true makes children count, so a pointer resting on a handle or a box is still inside the
// chart.
void ChartPanel::editorHidden (juce::Label*, juce::TextEditor&)
{
    // The pointer's leaving was held back while the box was open.
    if (! isValueBoxEditing() && ! isMouseOver (true))
        endHover();
}

// Resetting hoveredBand matters for the next entry: mouseMove publishes only a change, so
// returning to the same band would otherwise mark nothing. The pressed band is left alone, so a
// drag can go on after the hover ends.
void ChartPanel::endHover()
{
    write (MOUSE_OVER_CHART, false);
    hoveredBand = noBandId;
    write (MOUSE_OVER_FILTER, (int) noBandId);
    write (MOUSE_OVER_PARAM, noHighlightBit);
}

void ChartPanel::mouseDown (const juce::MouseEvent& e)
{
    if (isValueBoxEditing())
        return;

    write (MOUSE_DRAG_FILTER, hoveredBand);
    // Cleared before the hover check, so a press on empty space leaves no earlier band for the
    // drag and release to act on.
    pressedBand = noBandId;

    if (hoveredBand == noBandId)
        return;

    if (auto* handle = findHandle (hoveredBand))
    {
        handle->press (e);
        pressedBand = hoveredBand;
    }

    repaint();
}

void ChartPanel::mouseDrag (const juce::MouseEvent& e)
{
    writeCursor (e);

    if (isValueBoxEditing() || pressedBand == noBandId)
        return;

    // Uses the band fixed at the press, so the dragged handle keeps the mouse even when it passes
    // close to another one.
    auto* handle = findHandle (pressedBand);

    if (handle == nullptr)
        return;

    handle->dragFromPress (e);
}

void ChartPanel::mouseUp (const juce::MouseEvent& e)
{
    // Not held back while a value is typed: a double-click opens the value box
    // between its press and its release, and that press must still be ended.
    if (pressedBand == noBandId)
        return;

    // The press is cleared before the handle is told, so anything that release sets off already
    // finds no band pressed.
    const auto band = std::exchange (pressedBand, (int) noBandId);

    if (auto* handle = findHandle (band))
    {
        handle->release (e);
    }

    repaint();
}

void ChartPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isValueBoxEditing() || hoveredBand == noBandId)
        return;

    if (auto* handle = findHandle (hoveredBand))
        handle->mouseDoubleClick (e);
}

void ChartPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (isValueBoxEditing() || hoveredBand == noBandId)
        return;

    if (auto* handle = findHandle (hoveredBand))
        handle->wheel (e, wheel);
}
