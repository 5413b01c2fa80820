#pragma once

#include "plugin/chart/DigitalFilterResponse.h"
#include "plugin/chart/VKVQ_GraphPartNode.h"
#include "library/params/VtParamsManager.h"
#include "library/widgets/VtViewRefresh.h"

class KVQqParamsManager;

/** The curve of one of the plug-in's own filters: its display response at the
    cutoff, with the slope last in use (the curve keeps its shape while the
    filter is off, and the band turns inactive). Its handle's drag value becomes
    the cutoff, held to the cutoff parameter's range and written with the node
    as source. */
class DigitalPartGraphNode : public VKVQ_GraphPartNode,
                             public juce::VtParamsManager::AutomatableParamListener,
                             public juce::VtParamsManager::NonAutomatableParamListener
{
public:
    struct Band
    {
        int bandId;
        int frequencyParam, engageParam, slopeParam;
        int dragValue;
        bool highPass;
    };

    static const Band hpf, lpf;

    DigitalPartGraphNode (KVQqParamsManager& store, const Band& band, juce::Colour colour);
    ~DigitalPartGraphNode() override;

    void setListening (bool) override;
    void initGrid() override;
    void computeCurve() override;
    void curveComputed() override;
    void updateFromParams() override;

    void automatableParamChanged (int index, float value) override;
    void nonAutomatableParamChanged (int index, const juce::var& value) override;

    /** 0 off, 1 for 12 dB/oct, 2 for 24 dB/oct, read from the store. */
    static int orderFromStore (const KVQqParamsManager&, int engageParam, int slopeParam);

    int getDisplayOrder() const noexcept { return displayOrder; }

protected:
    KVQqParamsManager& store;
    const Band& band;

private:
    void setActiveAndTellHandle (bool);
    void applyNonAutomatable (int index, const juce::var& value);
    void takeDragValue (const juce::var& value);
    void refreshFromStore();

    float displayFrequency = 10.0f, q = 0.707f;
    DigitalFilterResponse response;
    std::vector<float> frequencies;
    float cachedFrequency = -1.0f;
    int cachedOrder = 0;
    int displayOrder = 1;
    bool listening = false;
    juce::VtViewRefresh offThread { [this] { refreshFromStore(); } };
};
