#pragma once

#include "plugin/chart/PassiveStateBlock.h"
#include "plugin/chart/ResponseCurve.h"
#include "plugin/chart/VKVQ_GraphPartNode.h"
#include "library/params/VtParamsManager.h"
#include "library/widgets/VtViewRefresh.h"

class KVQqParamsManager;

/** The curve of one of the unit's bands alone: the passive network with only
    this band's controls applied (every other component at its initial value).
    It follows the band's parameters, and while its handle is dragged it takes
    the handle's drag value: the curve follows the mouse continuously while the
    store receives the nearest switch position and the knob, written with the
    node as source. A listener call from another thread (a host restoring
    state, automation) is re-read from the store on the message thread, and
    while the handle is dragged that refresh does what the same changes heard
    on the message thread would do. */
class PassivePartGraphNode : public VKVQ_GraphPartNode,
                             public juce::VtParamsManager::AutomatableParamListener,
                             public juce::VtParamsManager::NonAutomatableParamListener
{
public:
    /** What tells the four unit bands apart. */
    struct Band
    {
        int bandId;
        int knobParam;      // LO BOOST, LO CUT, HI BOOST, HI CUT
        int curveParam;     // HI BOOST CURVE for HI BOOST, else -1
        int frequencyParam; // the band's frequency switch
        int dragValue;
        PassiveStateBlock::Slot frequencySlot;
        void (PassiveStateBlock::*setKnob) (float);
        void (PassiveStateBlock::*setCurve) (float);
        void (PassiveStateBlock::*setFrequency) (float);
        bool frequencyWrittenFirst; // the order of the store writes of a drag
    };

    static const Band loBoost, loCut, hiBoost, hiCut;

    PassivePartGraphNode (KVQqParamsManager& store, const Band& band, juce::Colour colour);
    ~PassivePartGraphNode() override;

    void setListening (bool) override;
    void initGrid() override;
    void computeCurve() override;
    void curveComputed() override;
    void updateFromParams() override;

    void automatableParamChanged (int index, float value) override;
    void nonAutomatableParamChanged (int index, const juce::var& value) override;

    const PassiveStateBlock& getPassiveState() const noexcept { return passiveState; }

protected:
    KVQqParamsManager& store;
    const Band& band;

private:
    void applyAutomatable (int index, float value);
    void applyEngage (float value);
    void applyNonAutomatable (int index, const juce::var& value);
    void takeDragValue (const juce::var& value);
    void refreshFromStore();
    int numKnobs() const noexcept { return band.curveParam >= 0 ? 3 : 2; }

    PassiveStateBlock passiveState;
    ResponseCurve response;
    std::vector<float> omegas;
    float knob = -1.0f, curve = -1.0f, frequency = -1.0f;
    bool listening = false;
    juce::VtViewRefresh offThread { [this] { refreshFromStore(); } };
};
