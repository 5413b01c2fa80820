#pragma once

/** What a band's curve and handle show, chosen from where the mouse is and
    what the band does (GraphColouredNode::visualStateFor). The fade target
    tables of the curve and the handle are indexed by it, in this order. */
enum class ChartVisualState
{
    hidden = 0, // the mouse is outside the editor
    active,
    activeDragged,
    activeHovered,
    inactive,
    inactiveDragged,
    inactiveHovered
};

constexpr int numChartVisualStates = 7;
