#pragma once

#include "plugin/chart/GraphNode.h"

/** Shows one of its children: the one at the current index, none while the
    index is negative or past the last child. */
class GraphSwitchNode : public GraphNode
{
public:
    void paint (juce::Graphics&) override;

    int getCurrentIndex() const noexcept { return currentIndex; }
    void setCurrentIndex (int i) noexcept { currentIndex = i; }

protected:
    int currentIndex = -1;
};
