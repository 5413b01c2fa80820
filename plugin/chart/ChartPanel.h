#pragma once

#include "plugin/chart/AuditionGraphNode.h"
#include "plugin/chart/GraphRootComponent.h"

#include <memory>

class ChartHandle;
class ChannelGraphNode;
class KVQqParamsManager;

/** The EQ chart in front of the analyser: the whole curve tree with the bands'
    handles and value boxes, the audition region over it, and the mouse.

    The mouse goes to the handle nearest to it (within 200 px): the panel
    publishes what it hovers and presses through the store's mouse values, which
    the curves, handles and knobs react to, and hands presses, drags, wheel
    steps and double-clicks to that handle. A pointer on the hovered band's
    value box stays with that band, whatever handle lies nearer, so the band a
    box shows is the one acted on. While a value box is being typed in,
    only the cursor position is published (and a press already handed on is
    still released). A drag or release acts only on a press the panel handed to
    a handle, so a press swallowed while a value was typed never ends gestures
    it did not begin nor moves a handle from an older press point. Message
    thread only.

    A box closed by a click elsewhere ends the hover it held once the pointer
    has left the chart meanwhile, as the pointer's leaving would have: the
    readout and the highlighted handle go with it.
*/
class ChartPanel : public juce::Component,
                   private juce::Label::Listener
{
public:
    explicit ChartPanel (KVQqParamsManager& store);
    ~ChartPanel() override;

    void setFreqRange (float min, float max);
    void setDbRange (float min, float max);

    void resized() override;
    void paint (juce::Graphics&) override {}

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** Farthest a handle can be from the mouse and still be picked, in pixels (exclusive). */
    static constexpr float pickReach = 200.0f;
    /** The bands of the chart in increasing id: a tie goes to the first. */
    static constexpr int bandIds[] { 1, 2, 4, 8, 16, 32 };

    /** What MOUSE OVER PARAM marks for a band: its parameters' highlight bits. */
    static int highlightMaskForBand (int bandId) noexcept;
    /** The band whose handle is nearest to p within reach, else the no-band id. */
    int pickBandAt (juce::Point<float> p) const;
    /** The band a pointer at p hovers: the hovered band while p is on its
        value box, otherwise the one picked. */
    int hoverBandAt (juce::Point<float> p) const;
    /** True while a value box of a band is open for typing. */
    bool isValueBoxEditing() const;

    int getHoveredBand() const noexcept { return hoveredBand; }
    GraphRootComponent& getRoot() noexcept { return root; }
    AuditionGraphNode& getAudition() const noexcept { return *audition; }
    ChannelGraphNode* getChannelGraph() const;
    ChartHandle* findHandle (int bandId) const;

private:
    void relayoutNodes();
    void endHover();
    void labelTextChanged (juce::Label*) override {}
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    template <typename Action>
    void forEachValueBoxLine (Action action) const;
    void writeCursor (const juce::MouseEvent&);
    void write (int index, juce::var value);

    KVQqParamsManager& store;
    int hoveredBand;
    GraphRootComponent root;
    std::unique_ptr<AuditionGraphNode> audition;
    int pressedBand;

    JUCE_DECLARE_NON_COPYABLE (ChartPanel)
};
