#pragma once

#include <JuceHeader.h>
#include <memory>
#include <vector>

/** One drawing node of the chart's curve tree (not a component).

    The tree carries the chart's dB range, frequency range, pixel size and GUI
    scale down to every node, passes paint and fade steps down and change notices
    up to the root, which repaints. A node owns its children. Message thread only.
*/
class GraphNode
{
public:
    GraphNode() = default;
    virtual ~GraphNode() = default;

    virtual void addChild (std::unique_ptr<GraphNode> child);
    virtual void setDbRange (juce::Range<float> range, bool propagate);
    virtual void setFreqRange (juce::Range<float> range, bool propagate);
    virtual void setSize (int width, int height, bool propagate);
    /** A descendant's drawing changed; passed up to the root. */
    virtual void childChanged (GraphNode* child);
    virtual void rebuildPath() = 0;
    /** Listening nodes re-read the parameter store and rebuild. */
    virtual void updateFromParams() {}
    virtual void paint (juce::Graphics&) = 0;
    /** Listening nodes register or remove their store listeners. */
    virtual void setListening (bool) {}
    virtual void animate (double elapsedMs);
    virtual void finishAnimation();

    /** Stores the GUI scale here and in every descendant. */
    void setScaleRecursive (float newScale);

    GraphNode* getParentNode() const noexcept { return parent; }
    int getNumChildNodes() const noexcept { return (int) children.size(); }
    GraphNode* getChildNode (int i) const noexcept;
    juce::Range<float> getDbRange() const noexcept { return dbRange; }
    juce::Range<float> getFreqRange() const noexcept { return freqRange; }
    int getNodeWidth() const noexcept { return width; }
    int getNodeHeight() const noexcept { return height; }
    float getScale() const noexcept { return scale; }

protected:
    void paintChildren (juce::Graphics&);
    /** The pixel column of a frequency on this node's grid, rounded; 0 when the grid is unusable. */
    int columnOf (float frequency) const noexcept;

    GraphNode* parent = nullptr;
    std::vector<std::unique_ptr<GraphNode>> children;
    juce::Range<float> dbRange { 0.0f, 0.0f };
    juce::Range<float> freqRange { 10.0f, 50000.0f };
    int width = 0;
    int height = 0;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE (GraphNode)
};

/** setListening on the node, then on every descendant, depth first. */
void setListeningRecursive (GraphNode& node, bool listening);
