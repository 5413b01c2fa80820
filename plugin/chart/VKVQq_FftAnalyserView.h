#pragma once

#include "library/widgets/GradientEdgeMask.h"
#include "plugin/chart/VKVQq_FftRuller.h"
#include "library/analysis/VtFftChartBuilder.h"
#include "library/analysis/VtFftProcessor.h"
#include "library/params/VtParamsManager.h"
#include "library/widgets/VtFrameTicks.h"
#include "library/widgets/VtViewRefresh.h"

class KVQqParamsManager;

/** The live spectrum of the plug-in's input and output behind the EQ chart: a
    dark background, the chart's grid, the two spectrum curves, a fade along the
    left and bottom edges, the analyser's level and frequency labels and the
    chart's gain labels.

    It keeps the analysis engine, its chart builder and its ruler set from the
    analyser values of the store. While the analyser is on it pulls the newest
    frame from the engine on every display frame and repaints; while a unit is
    connected the engine's input group carries the unit's passive-EQ plot, so the
    input curve shows the input as the unit shapes it.

    Stored values come from state files and hosts: each is held to its declared
    range (a non-finite one reads as its default) before it reaches a divisor or
    a loop. A store change made on another thread is re-read on the message thread.
*/
class VKVQq_FftAnalyserView : public juce::Component,
                              public juce::VtParamsManager::NonAutomatableParamListener,
                              public juce::VtParamsManager::AutomatableParamListener
{
public:
    VKVQq_FftAnalyserView (juce::VtFftProcessor& engine, KVQqParamsManager& store);
    ~VKVQq_FftAnalyserView() override;

    void nonAutomatableParamChanged (int index, const juce::var& value) override;
    void automatableParamChanged (int, float) override {}

    /** Starts or stops the frame pull and gives the input group the unit's plot or a flat one. */
    void setAnalyserEnabled (bool on);

    void resized() override;
    void paint (juce::Graphics&) override;

    /** One display frame: take the engine's newest frame into the curves, repaint. */
    void onVerticalBlank();

    /** The owning chart view draws the cursor read-out through it. */
    VKVQq_FftRuller ruler;

    //==============================================================================
    static constexpr int analyserFirstOrderOffset = 3;
    static constexpr int fallbackFftOrder = 11;

    const juce::VtFftChartBuilder& getChartBuilder() const noexcept { return chartBuilder; }
    const juce::GradientEdgeMask& getEdgeMask() const noexcept { return edgeMask; }
    bool isPullingFrames() const noexcept { return vblank != nullptr; }
    float getOutlineThickness() const noexcept { return outlineThickness; }

    static juce::Colour backgroundColour() noexcept { return juce::Colour (0xff0f0a0fu); }

    /** FFT order of a stored resolution (0..13 + 3, anything else 11). */
    static int fftOrderForResolution (const juce::var& stored);
    /** The groups shown for a stored channel choice: 0 input, 1 output, 2 both, else none. */
    static std::pair<bool, bool> groupsForChannel (const juce::var& stored);

private:
    void apply (int index, const juce::var& value);
    void applyConnection (bool connected);
    void applyChannels();
    void refreshFromStore();
    /** A stored number held to its declared range; non-finite or not a number: its default. */
    double storedNumber (int index, const juce::var& value) const;

    juce::VtFftProcessor& engine;
    juce::VtFftChartBuilder chartBuilder;
    KVQqParamsManager* store = nullptr;
    std::unique_ptr<juce::VtFrameTicks::Attachment> vblank;
    juce::GradientEdgeMask edgeMask;
    juce::Colour edgeColour;
    juce::Colour inputFill, outputFill, outputOutline;
    float outlineThickness = 1.0f;
    juce::var channelChoice;
    bool showInput = false, showOutput = false;
    juce::VtViewRefresh offThread { [this] { refreshFromStore(); } };

    JUCE_DECLARE_NON_COPYABLE (VKVQq_FftAnalyserView)
};
