#pragma once

#include "plugin/chart/DigitalFilterResponse.h"
#include "plugin/chart/GraphMainNode.h"
#include "plugin/chart/PassiveStateBlock.h"
#include "plugin/chart/ResponseCurve.h"
#include "plugin/chart/VKVQ_GraphPartNode.h"
#include "library/params/VtParamsManager.h"
#include "library/widgets/VtViewRefresh.h"

#include <map>

class KVQqParamsManager;

/** A channel's graph: the total curve (the unit's whole passive network times
    the plug-in's high-pass and low-pass, a flat 0 dB line with ENGAGE off) over
    the band nodes, which it paints in an order that puts the hovered band last,
    every band curve under the total curve and every handle over it.
    The digital filters' product is kept between changes of the unit's controls,
    so a knob change evaluates only the passive network. */
class ChannelGraphNode : public GraphMainNode,
                         public juce::VtParamsManager::AutomatableParamListener,
                         public juce::VtParamsManager::NonAutomatableParamListener
{
public:
    explicit ChannelGraphNode (KVQqParamsManager& store);
    ~ChannelGraphNode() override;

    /** A channel graph with the six band nodes in the chart's order: LO BOOST,
        LO CUT, HI BOOST, HI CUT, HPF, LPF. Their value boxes still need a parent. */
    static std::unique_ptr<ChannelGraphNode> createWithBands (KVQqParamsManager& store);

    void addChild (std::unique_ptr<GraphNode> child) override;
    void setListening (bool) override;
    void setSize (int width, int height, bool propagate) override;
    void setFreqRange (juce::Range<float> range, bool propagate) override;
    void updateFromParams() override;
    void rebuildPath() override;
    void paint (juce::Graphics&) override;
    void animate (double elapsedMs) override;
    void finishAnimation() override;
    void setNoBandHovered (bool) override;
    void setEngaged (bool) override;

    void automatableParamChanged (int index, float value) override;
    void nonAutomatableParamChanged (int index, const juce::var& value) override;

    VKVQ_GraphPartNode* getBandNode (int bandId) const;
    const std::vector<int>& getPaintOrder() const noexcept { return paintOrder; }
    const std::vector<float>& getTotalValues() const noexcept { return values; }
    const juce::Path& getTotalFillPath() const noexcept { return totalFillPath; }
    float getFillAlpha() const noexcept { return fillAlpha; }
    float getLineAlpha() const noexcept { return lineAlpha; }
    float getFillTarget() const noexcept { return fillTarget; }
    float getLineTarget() const noexcept { return lineTarget; }
    bool isEngaged() const noexcept { return engaged; }

    static juce::Colour totalColour() noexcept { return juce::Colour (0xffbddaffu); }

private:
    void initGrids();
    void updateTargets();
    void updatePaintOrder (int hoveredBand);
    void applyNonAutomatable (int index, const juce::var& value);
    bool applyAutomatable (int index, float value);
    void computeDigitalProduct();
    void refreshFromStore();

    std::map<int, VKVQ_GraphPartNode*> bandNodes;
    std::vector<int> paintOrder;
    KVQqParamsManager& store;
    float hpfFrequency = 10.0f, lpfFrequency = 10.0f;
    PassiveStateBlock passiveState;
    DigitalFilterResponse digital;
    ResponseCurve passive;
    std::vector<float> values, omegas, frequencies, digitalProduct;
    float loBoost = -1.0f, loCut = -1.0f, loHz = -1.0f, hiBoost = -1.0f, hiBoostCurve = -1.0f,
          hiBoostKHz = -1.0f, hiCut = -1.0f, hiCutKHz = -1.0f, hpfCached = -1.0f, lpfCached = -1.0f;
    int hpfOrder = 0, lpfOrder = 0;
    bool digitalStale = true;
    float fillTarget = 0.0f, lineTarget = 0.0f, fillVelocity = 0.0f, lineVelocity = 0.0f;
    bool listening = false;
    juce::VtViewRefresh offThread { [this] { refreshFromStore(); } };
};
