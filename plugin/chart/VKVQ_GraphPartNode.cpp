/*
 * Passes range, size, fade and active changes on to the handle, if there is one; where the base
 * node takes the change too, it goes first. A new size or frequency range also lays a new grid
 * before the curve is brought up to date on it. Editor values come in through applyPointerValue,
 * whose result tells the caller whether the index was one of its own.
 */
#include "plugin/chart/VKVQ_GraphPartNode.h"

#include "plugin/core/KVQqParamsManager.h"
#include "library/editor/VtScaleFactor.h"

#include <cmath>

VKVQ_GraphPartNode::VKVQ_GraphPartNode (int band, juce::Colour c) : GraphColouredNode (c), bandId (band)
{
}

void VKVQ_GraphPartNode::setDbRange (juce::Range<float> range, bool propagate)
{
    GraphColouredNode::setDbRange (range, propagate);
    if (handle != nullptr)
        handle->setDbRange (range.getStart(), range.getEnd());
}

void VKVQ_GraphPartNode::setFreqRange (juce::Range<float> range, bool propagate)
{
    GraphColouredNode::setFreqRange (range, propagate);
    if (handle != nullptr)
        handle->setFreqRange (range.getStart(), range.getEnd());
    // Without a width there is nothing to lay a grid over; setSize() lays it later.
    if (width >= 1)
    {
        initGrid();
        rebuildPath();
    }
}

void VKVQ_GraphPartNode::setSize (int w, int h, bool propagate)
{
    GraphColouredNode::setSize (w, h, propagate);
    if (handle != nullptr)
        handle->setChartSize (w, h);
    initGrid();
    updateFromParams();
}

void VKVQ_GraphPartNode::animate (double elapsedMs)
{
    GraphColouredNode::animate (elapsedMs);
    if (handle != nullptr)
        handle->animate (elapsedMs);
}

void VKVQ_GraphPartNode::finishAnimation()
{
    GraphColouredNode::finishAnimation();
    if (handle != nullptr)
        handle->finishAnimation();
}

void VKVQ_GraphPartNode::passActiveToHandle()
{
    if (handle == nullptr)
        return;
    handle->setActive (active);
    handle->updateVisualState();
}

bool VKVQ_GraphPartNode::applyPointerValue (int index, const juce::var& value)
{
    switch (index)
    {
        case SCALE_FACTOR:
            scale = juce::vtScaleFactor (value);
            rebuildPath();
            return true;
        case MOUSE_OVER_EDITOR: setMouseOverEditor ((bool) value); return true;
        // The value holds one bit per band, so several can be hovered at once: for a bandId of 4,
        // bits 6 match and bits 3 do not.
        case MOUSE_OVER_FILTER: setHovered ((ChartHandle::bandBitsOf (value) & bandId) != 0); return true;
        case MOUSE_DRAG_FILTER: setDragged ((ChartHandle::bandBitsOf (value) & bandId) != 0); return true;
        default: return false;
    }
}
