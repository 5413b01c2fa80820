/*
 * Switch node that remembers which of its children are GraphMainNodes, so callers reach them
 * without casting, and that carries the store for them.
 */
#pragma once

#include "plugin/chart/GraphSwitchNode.h"
#include "plugin/chart/GraphMainNode.h"

class KVQqParamsManager;

/** The switch over the channel graphs; the product builds one, at index 0. */
class ChannelSwitchGraphNode : public GraphSwitchNode
{
public:
    explicit ChannelSwitchGraphNode (KVQqParamsManager& s) : store (s) {}

    void addChild (std::unique_ptr<GraphNode> child) override;
    void rebuildPath() override {}

    const std::vector<GraphMainNode*>& getChannelGraphs() const noexcept { return channelGraphs; }
    KVQqParamsManager& getStore() const noexcept { return store; }

private:
    /* Non-owning, in the order of adding: ownership goes to the base class with the unique_ptr. */
    std::vector<GraphMainNode*> channelGraphs;
    KVQqParamsManager& store;
};
