#pragma once

#include "plugin/chart/ChannelGraphNode.h"
#include "plugin/chart/ChannelSwitchGraphNode.h"
#include "plugin/chart/GraphRootComponent.h"
#include "plugin/chart/PassivePartGraphNode.h"
#include "support/ChartFixture.h"
#include "support/ChartNetworkProbe.h"
#include "support/SyntheticMouse.h"

#include <cmath>

// The whole curve tree as the chart panel builds it: root, channel switch, one
// channel graph and the six band nodes with their handles and value boxes, on
// a 1000 x 400 chart over 10..35000 Hz and -20..+20 dB at scale 1.
struct ChartTree : ChartFixture
{
    static constexpr int chartWidth = 1000, chartHeight = 400;
    static constexpr float fmin = 10.0f, fmax = 35000.0f;

    std::unique_ptr<GraphRootComponent> root;
    ChannelGraphNode* channel = nullptr;
    ParamsRecorder auditions;

    void SetUp() override
    {
        ChartFixture::SetUp();
        juce::ImageCache::releaseUnusedImages();
        store->addNonAutomatableListener (&auditions, FILTER_AUDITION, true);
        buildTree();
    }

    void TearDown() override
    {
        root.reset();
        store->removeNonAutomatableListener (&auditions, FILTER_AUDITION);
        juce::ImageCache::releaseUnusedImages();
        ChartFixture::TearDown();
    }

    void buildTree()
    {
        root = std::make_unique<GraphRootComponent> (*store);
        auto sw = std::make_unique<ChannelSwitchGraphNode> (*store);
        auto graph = ChannelGraphNode::createWithBands (*store);
        channel = graph.get();
        for (auto id : graph->getPaintOrder())
            root->addChildComponent (graph->getBandNode (id)->getHandle()->getTextBox());
        sw->addChild (std::move (graph));
        root->addChild (std::move (sw));
        root->setVisible (true);
        root->listenToStore();
        root->setFreqRange ({ fmin, fmax }, true);
        root->setDbRange ({ -20.0f, 20.0f }, true);
        root->setSize (chartWidth, chartHeight);
    }

    VKVQ_GraphPartNode& node (int bandId) { return *channel->getBandNode (bandId); }
    ChartHandle& handle (int bandId) { return *node (bandId).getHandle(); }

    // The level of a band curve or the total at a column, in dB.
    float bandDb (int bandId, int column) { return node (bandId).getCurveValues()[(size_t) column]; }
    float totalDb (int column) { return channel->getTotalValues()[(size_t) column]; }

    // The frequency the curves are evaluated at in a column.
    static float columnHz (int column)
    {
        const auto step = (std::log10 (fmax) - std::log10 (fmin)) / (float) chartWidth;
        return std::pow (10.0f, step * (float) column) * fmin;
    }

    void set (int index, float value) { store->setAutomatableValue (nullptr, index, value); }
    void setNa (int index, juce::var value) { store->setNonAutomatableValue (nullptr, index, value); }

    // What the chart panel does around a handle's press, drag and release.
    void press (ChartHandle& h)
    {
        auto e = SyntheticMouse::press (*root, h.getBounds().getCentre());
        h.press (e);
    }

    void release (ChartHandle& h)
    {
        auto e = SyntheticMouse::press (*root, h.getBounds().getCentre());
        h.release (e);
    }

    static juce::var dragArray (std::initializer_list<double> values)
    {
        juce::Array<juce::var> a;
        for (auto v : values)
            a.add (v);
        return a;
    }
};
