/*
 * Carries settings and fade steps from a node to its children, and change notices the other way
 * through the parent pointers. Ranges and size go below the node only when propagate is true,
 * while scale, animate and finishAnimation always do. A node's own values are stored before its
 * children are told.
 */
#include "plugin/chart/GraphNode.h"

#include <cmath>

void GraphNode::addChild (std::unique_ptr<GraphNode> child)
{
    if (child == nullptr)
        return;

    // The raw back pointer holds because the parent owns the child.
    child->parent = this;
    children.push_back (std::move (child));
}

void GraphNode::setDbRange (juce::Range<float> range, bool propagate)
{
    dbRange = range;
    if (propagate)
        for (auto& c : children)
            c->setDbRange (range, true);
}

void GraphNode::setFreqRange (juce::Range<float> range, bool propagate)
{
    freqRange = range;
    if (propagate)
        for (auto& c : children)
            c->setFreqRange (range, true);
}

int GraphNode::columnOf (float frequency) const noexcept
{
    const auto fmin = (double) freqRange.getStart(), fmax = (double) freqRange.getEnd();
    // The negated comparisons also reject NaN, which would otherwise reach the logarithms.
    if (width <= 0 || ! (frequency > 0.0f) || ! (fmin > 0.0) || ! (fmax > fmin))
        return 0;
    // Columns are spaced by logarithm: with 10 to 1000 over a width of 200, 100 falls on column
    // 100. Frequencies outside the range give columns outside the grid, such as -100 for 1; the
    // limit only keeps the rounding within int.
    const auto x = (double) width * std::log10 ((double) frequency / fmin) / std::log10 (fmax / fmin);
    return juce::roundToInt (juce::jlimit (-1.0e6, 1.0e6, x));
}

void GraphNode::setSize (int w, int h, bool propagate)
{
    width = w;
    height = h;
    if (propagate)
        for (auto& c : children)
            c->setSize (w, h, true);
}

void GraphNode::childChanged (GraphNode*)
{
    // Each level passes itself on, so a receiver sees its direct child rather than the node where
    // the change began.
    if (parent != nullptr)
        parent->childChanged (this);
}

void GraphNode::animate (double elapsedMs)
{
    for (auto& c : children)
        c->animate (elapsedMs);
}

void GraphNode::finishAnimation()
{
    for (auto& c : children)
        c->finishAnimation();
}

void GraphNode::setScaleRecursive (float newScale)
{
    scale = newScale;
    for (auto& c : children)
        c->setScaleRecursive (newScale);
}

GraphNode* GraphNode::getChildNode (int i) const noexcept
{
    return juce::isPositiveAndBelow (i, getNumChildNodes()) ? children[(size_t) i].get() : nullptr;
}

void GraphNode::paintChildren (juce::Graphics& g)
{
    for (auto& c : children)
        c->paint (g);
}

void setListeningRecursive (GraphNode& node, bool listening)
{
    node.setListening (listening);
    for (int i = 0; i < node.getNumChildNodes(); ++i)
        setListeningRecursive (*node.getChildNode (i), listening);
}
