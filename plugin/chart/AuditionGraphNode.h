#pragma once

#include "plugin/chart/GraphColouredNode.h"
#include "library/params/VtParamsManager.h"
#include "library/widgets/VtFadeDriver.h"
#include "library/widgets/VtViewRefresh.h"

#include <atomic>

class KVQqParamsManager;

/** The overlay that darkens the chart outside the band being auditioned.

    While AUDITING OPTION is on it follows FILTER AUDITION: a band number fades
    the shade in (0.65) with a dark line at each border of the band's window; 0
    fades it out and hides the component when the fade ends. The window follows
    the band's frequency controls while the band is auditioned. The overlay lies
    over the whole chart, takes no mouse clicks and runs its own fade.
*/
class AuditionGraphNode : public GraphColouredNode,
                          public juce::Component,
                          public juce::VtParamsManager::AutomatableParamListener,
                          public juce::VtParamsManager::NonAutomatableParamListener
{
public:
    /** Audition band numbers as FILTER AUDITION holds them. */
    enum Band
    {
        none = 0,
        hpf,
        lpf,
        loBoost,
        loCut,
        hiBoost,
        hiCut,
        numBands
    };

    explicit AuditionGraphNode (KVQqParamsManager& store);
    ~AuditionGraphNode() override;

    void setListening (bool) override;
    void setSize (int width, int height, bool propagate) override;
    void setFreqRange (juce::Range<float>, bool propagate) override;
    void setDbRange (juce::Range<float>, bool propagate) override;
    void rebuildPath() override;
    void paint (juce::Graphics&) override;
    void finishAnimation() override;
    void updateVisualState() override;
    void updateFromParams() override;
    void computeCurve() override {}
    void curveComputed() override {}

    using juce::Component::setSize;
    void resized() override;

    void automatableParamChanged (int index, float value) override;
    void nonAutomatableParamChanged (int index, const juce::var& value) override;

    int getAuditionBand() const noexcept { return auditionBand.load(); }
    bool isRegionShown() const noexcept { return regionShown; }
    bool isFading() const noexcept { return fade.isRunning(); }
    static juce::Colour shadeColour() noexcept { return juce::Colour (0xff020202); }

private:
    void applyBand (int band);
    void placeWindow (float low, float high, bool left, bool right, float margin);
    float hiBoostMargin (float curve) const noexcept;
    void auditingOptionChanged (bool on);
    void startAuditionFade();
    void refreshFromStore();

    KVQqParamsManager& store;
    float lowEdgeFrequency = -1.0f, highEdgeFrequency = -1.0f;
    int shadeLeft = 0, shadeRight = 0;
    bool regionShown = false;
    std::atomic<int> auditionBand { none };
    float edgeMargin = 0.0f;
    bool listeningToAudition = false;
    bool listening = false;

    juce::VtFadeDriver fade { *this, [this] (double ms) { animate (ms); }, [this] { finishAnimation(); } };
    juce::VtViewRefresh offThread { [this] { refreshFromStore(); } };

    JUCE_DECLARE_NON_COPYABLE (AuditionGraphNode)
};
