/*
 * Ties the node tree to a component: size and scale go down the tree, and change notices end in a
 * repaint. Store callbacks start one shared fade, whose steps run through animate and
 * finishAnimation on the nodes. The constructor registers nothing, so listenToStore has to be
 * called first. Calls from another thread end up in refreshFromStore, which works from stored
 * values.
 */
#include "plugin/chart/GraphRootComponent.h"
#include "plugin/chart/ChannelSwitchGraphNode.h"
#include "plugin/core/KVQqParamsManager.h"
#include "library/editor/VtScaleFactor.h"

namespace
{
constexpr int fadeTriggers[] { MOUSE_OVER_EDITOR, MOUSE_OVER_FILTER, MOUSE_DRAG_FILTER };
constexpr int noBand = 128;
}

GraphRootComponent::GraphRootComponent (KVQqParamsManager& s) : store (s)
{
    // The second false extends this to the child components.
    setInterceptsMouseClicks (false, false);
}

GraphRootComponent::~GraphRootComponent()
{
    // This must remove the same set that listenToStore adds, or the store would keep a pointer to
    // a destroyed component.
    store.removeAutomatableListener (this, ENGAGE);
    store.removeNonAutomatableListener (this, SCALE_FACTOR);
    for (auto index : fadeTriggers)
        store.removeNonAutomatableListener (this, index);
}

void GraphRootComponent::listenToStore()
{
    store.addAutomatableListener (this, ENGAGE, true);
    store.addNonAutomatableListener (this, SCALE_FACTOR, true);
    for (auto index : fadeTriggers)
        store.addNonAutomatableListener (this, index, true);
}

void GraphRootComponent::addChild (std::unique_ptr<GraphNode> child)
{
    // The cast comes before the move, which leaves child empty. The plain pointer stays usable
    // because the tree owns the node.
    auto* asSwitch = dynamic_cast<ChannelSwitchGraphNode*> (child.get());
    GraphNode::addChild (std::move (child));

    if (asSwitch != nullptr)
        channelSwitch = asSwitch;
}

void GraphRootComponent::childChanged (GraphNode*)
{
    repaint();
}

void GraphRootComponent::paint (juce::Graphics& g)
{
    paintChildren (g);
}

void GraphRootComponent::automatableParamChanged (int index, float)
{
    if (! offThread.onMessageThreadElseDefer())
        return;

    if (index == ENGAGE)
        startFade();
}

void GraphRootComponent::nonAutomatableParamChanged (int index, const juce::var& value)
{
    if (! offThread.onMessageThreadElseDefer())
        return;

    if (index == SCALE_FACTOR)
        applyScale (value);
    else if (std::find (std::begin (fadeTriggers), std::end (fadeTriggers), index) != std::end (fadeTriggers))
        startFade();
}

// What a listener call from another thread would have done, read again here.
void GraphRootComponent::refreshFromStore()
{
    // Re-sizing re-reads every band from the store, which would move a dragged
    // handle: only a scale that changed is applied again.
    const auto stored = store.getNonAutomatableValue (SCALE_FACTOR);
    if (juce::vtScaleFactor (stored) != getScale())
        applyScale (stored);
    // A deferred call does not say which value changed, so the fade starts in any case.
    startFade();
}

void GraphRootComponent::applyScale (const juce::var& stored)
{
    // The scale is set before sizing because it is the stroke width of rebuilt curves. Without a
    // size yet, it is kept for the later resized call.
    setScaleRecursive (juce::vtScaleFactor (stored));

    if (getWidth() >= 1 && getHeight() >= 1)
    {
        sizeNodesToComponent();
        repaint();
    }
}

void GraphRootComponent::startFade()
{
    fade.start();
}

void GraphRootComponent::sizeNodesToComponent()
{
    // The class exposes Component's setSize, so the qualified name is needed to size the nodes and
    // not the component.
    GraphNode::setSize (getWidth(), getHeight(), true);
}

void GraphRootComponent::visibilityChanged()
{
    if (! isVisible())
        return;

    // Each time the component is shown, a drag value left from before is reset.
    store.setNonAutomatableValue (nullptr, MOUSE_DRAG_FILTER, noBand);

    if (channelSwitch != nullptr && channelSwitch->getCurrentIndex() != 0)
    {
        channelSwitch->setCurrentIndex (0);
        const auto& graphs = channelSwitch->getChannelGraphs();

        for (size_t i = 0; i < graphs.size(); ++i)
        {
            // Only graph 0 and its descendants listen after the switch back; the others are
            // unregistered.
            graphs[i]->setListening (i == 0);
            for (int c = 0; c < graphs[i]->getNumChildNodes(); ++c)
                setListeningRecursive (*graphs[i]->getChildNode (c), i == 0);
        }

        // Graph 0 may have missed changes while it was not listening, so it reads the store again,
        // after its listeners are in place.
        if (! graphs.empty())
            graphs.front()->updateFromParams();

        childChanged (channelSwitch);
    }

    if (channelSwitch != nullptr)
        childChanged (channelSwitch);
}

void GraphRootComponent::resized()
{
    // A size of 0 is passed down too; GraphNodeWithPath then leaves its transform alone.
    sizeNodesToComponent();
    repaint();
}
