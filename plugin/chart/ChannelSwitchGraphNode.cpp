/*
 * Forwards each child to the base switch and keeps a second, typed list of the GraphMainNode ones.
 */
#include "plugin/chart/ChannelSwitchGraphNode.h"

void ChannelSwitchGraphNode::addChild (std::unique_ptr<GraphNode> child)
{
    // Cast before the move, which leaves child empty.
    auto* graph = dynamic_cast<GraphMainNode*> (child.get());
    GraphSwitchNode::addChild (std::move (child));

    if (graph != nullptr)
        channelGraphs.push_back (graph);
}
