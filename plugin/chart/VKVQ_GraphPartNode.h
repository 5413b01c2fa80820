#pragma once

#include "plugin/chart/ChartHandle.h"
#include "plugin/chart/GraphColouredNode.h"

/** The node of one EQ band: draws the band's own curve and owns the band's
    handle, which sits on the anchor the node keeps on its curve. The node
    passes the chart's ranges, size and fades on to its handle. */
class VKVQ_GraphPartNode : public GraphColouredNode
{
public:
    VKVQ_GraphPartNode (int bandId, juce::Colour colour);

    void setDbRange (juce::Range<float> range, bool propagate) override;
    /** The base, then the handle's, then a new grid and curve. */
    void setFreqRange (juce::Range<float> range, bool propagate) override;
    /** The base sizing, then the handle's chart size, a new grid and the store read again. */
    void setSize (int width, int height, bool propagate) override;
    void animate (double elapsedMs) override;
    void finishAnimation() override;

    /** Builds the band's handle, replacing (and deleting) an earlier one. */
    virtual void createHandle() = 0;
    /** Sizes the curve's buffers to the width and lays its grid over the frequency range. */
    virtual void initGrid() = 0;

    int getBandId() const noexcept { return bandId; }
    ChartHandle* getHandle() const noexcept { return handle.get(); }
    juce::Point<float> getAnchor() const noexcept { return anchor; }
    const std::vector<float>& getCurveValues() const noexcept { return curveValues; }

protected:
    /** SCALE FACTOR and the editor's hover and drag values, as every band node
        takes them; false for any other index. */
    bool applyPointerValue (int index, const juce::var& value);
    /** The handle's active flag follows the band's. */
    void passActiveToHandle();

    const int bandId;
    std::unique_ptr<ChartHandle> handle;
    juce::Point<float> anchor;
};
