/*
 * Hands painting to the selected child alone and draws nothing when the lookup gives null.
 */
#include "plugin/chart/GraphSwitchNode.h"

void GraphSwitchNode::paint (juce::Graphics& g)
{
    if (auto* shown = getChildNode (currentIndex))
        shown->paint (g);
}
