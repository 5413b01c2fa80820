#pragma once

#include "plugin/chart/GraphNode.h"
#include "library/params/VtParamsManager.h"
#include "library/widgets/VtFadeDriver.h"
#include "library/widgets/VtViewRefresh.h"

class ChannelSwitchGraphNode;
class KVQqParamsManager;

/** The top of the curve tree and the component the curves are painted in.

    It repaints whenever a node reports a change and drives every fade of the
    tree: ENGAGE and the mouse-over-editor, hovered-band and dragged-band values
    start (or restart) a 250 ms fade, stepped once per display frame while it
    runs. The first time it becomes visible the channel graph starts listening
    to the store. It takes no mouse clicks; the handles' value boxes are its
    child components.
*/
class GraphRootComponent : public GraphNode,
                           public juce::Component,
                           public juce::VtParamsManager::AutomatableParamListener,
                           public juce::VtParamsManager::NonAutomatableParamListener
{
public:
    explicit GraphRootComponent (KVQqParamsManager& store);
    ~GraphRootComponent() override;

    /** Registers for ENGAGE, SCALE FACTOR and the three mouse values, silently. */
    void listenToStore();

    void addChild (std::unique_ptr<GraphNode> child) override;
    void childChanged (GraphNode* child) override;
    void rebuildPath() override {}
    void paint (juce::Graphics&) override;

    using juce::Component::setSize;

    void automatableParamChanged (int index, float value) override;
    void nonAutomatableParamChanged (int index, const juce::var& value) override;

    void visibilityChanged() override;
    void resized() override;

    ChannelSwitchGraphNode* getChannelSwitch() const noexcept { return channelSwitch; }
    bool isFading() const noexcept { return fade.isRunning(); }

private:
    void startFade();
    void applyScale (const juce::var& stored);
    void sizeNodesToComponent();
    void refreshFromStore();

    KVQqParamsManager& store;
    ChannelSwitchGraphNode* channelSwitch = nullptr;
    juce::VtFadeDriver fade { *this, [this] (double ms) { GraphNode::animate (ms); }, [this] { GraphNode::finishAnimation(); } };
    juce::VtViewRefresh offThread { [this] { refreshFromStore(); } };

    JUCE_DECLARE_NON_COPYABLE (GraphRootComponent)
};
