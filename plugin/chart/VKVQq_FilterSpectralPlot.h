#pragma once

#include "plugin/chart/PassiveNetwork.h"
#include "plugin/chart/ResponseCurve.h"
#include "library/analysis/VtFilterSpectralPlot.h"
#include "library/params/VtParamsManager.h"
#include "library/widgets/VtViewRefresh.h"

#include <array>
#include <atomic>

class KVQqParamsManager;

/** The unit's equalisation taken out of the analysed input: per FFT bin, minus
    the modelled response of the unit's passive network in dB, minus GAIN (0 with
    ENGAGE off). The network's components come from the unit's own switch and
    knob step tables, not from the chart's control formulas.
    The message thread turns control changes into component values and publishes
    each complete set through a three-slot buffer; the analysis thread takes the
    newest set when it finalises, so it never reads a set while it is written,
    and neither side locks or allocates. The engine must delete the plot on the
    message thread: the destructor leaves the store's listener lists. */
class VKVQq_FilterSpectralPlot : public juce::VtFilterSpectralPlot,
                                 public juce::VtParamsManager::AutomatableParamListener
{
public:
    static constexpr int maxChannels = 2;

    /** Everything finaliseCurves needs, as one set. */
    struct Components
    {
        std::array<float, PassiveNetwork::numLeaves> leaves {};
        bool engaged = false;
        float gain = 0.0f;
    };

    explicit VKVQq_FilterSpectralPlot (KVQqParamsManager& store);
    ~VKVQq_FilterSpectralPlot() override;

    void automatableParamChanged (int index, float value) override;

    int computeResponse (double sampleRate, int fftSize, std::vector<juce::MemoryBlock>& curveBlocks,
                         std::vector<juce::MemoryBlock>& secondBlocks) override;
    void finaliseCurves (std::vector<juce::MemoryBlock>& curveBlocks, std::vector<juce::MemoryBlock>& secondBlocks) override;

    /** The set the message thread last published. */
    const Components& getPublished() const noexcept { return current; }
    /** How many sets have been published; a change that alters nothing publishes none. */
    int getPublishCount() const noexcept { return publishCount; }

    /** The component tables of the unit's controls. */
    static float stepResistance (int step) noexcept;    // T1: LO BOOST and LO CUT steps 0..100
    static float curveResistance (int step) noexcept;   // T2: HI BOOST CURVE steps 0..100
    static float hiCutResistance (float knob) noexcept; // at the nearest detent

private:
    bool apply (int index, float value);
    void setLeaf (int leaf, float value) { current.leaves[(size_t) leaf] = value; }
    void publish();
    void refreshFromStore();
    const Components& takeNewest() noexcept;

    KVQqParamsManager& store;
    double sampleRate = 44100.0;
    int fftSize = 4096;

    // Analysis thread only.
    std::array<PassiveNetwork, maxChannels> networks;
    std::array<ResponseCurve, maxChannels> responses;
    std::array<float, PassiveNetwork::numLeaves> appliedLeaves {};

    // Message thread only: the controls as last applied, and the set they give.
    std::array<float, 9> lastApplied { -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -10000.0f };
    Components current;
    int publishCount = 0;

    // Three slots: the writer's, the reader's, and the newest published one.
    static constexpr int freshBit = 4;
    std::array<Components, 3> slots;
    std::atomic<int> newest { 1 };
    int writeSlot = 0;
    int readSlot = 2;

    juce::VtViewRefresh offThread { [this] { refreshFromStore(); } };

    JUCE_DECLARE_NON_COPYABLE (VKVQq_FilterSpectralPlot)
};
