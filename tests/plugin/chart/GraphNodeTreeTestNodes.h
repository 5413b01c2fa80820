#pragma once

#include "plugin/chart/GraphColouredNode.h"
#include "plugin/chart/GraphMainNode.h"

// A coloured node whose curve is one flat level, sized like a band node.
struct FlatTestNode : GraphColouredNode
{
    explicit FlatTestNode (float levelDb, juce::Colour c = juce::Colour (0xff3080ff)) : GraphColouredNode (c), level (levelDb) {}

    void setSize (int w, int h, bool propagate) override
    {
        GraphNodeWithPath::setSize (w, h, propagate);
        curveValues.assign ((size_t) juce::jmax (0, w), level);
        rebuildPath();
    }

    void computeCurve() override { std::fill (curveValues.begin(), curveValues.end(), level); }
    void curveComputed() override { ++curvesLaid; }
    void setAlphas (float fill, float line)
    {
        fillAlpha = fill;
        lineAlpha = line;
    }

    float level;
    int curvesLaid = 0;
};

// A channel graph that counts what the root asks of it.
struct CountingChannelGraph : GraphMainNode
{
    void rebuildPath() override {}
    void paint (juce::Graphics& g) override { paintChildren (g); }
    void setListening (bool on) override { (on ? listenOn : listenOff)++; }
    void updateFromParams() override { ++updates; }

    int listenOn = 0, listenOff = 0, updates = 0;
};
