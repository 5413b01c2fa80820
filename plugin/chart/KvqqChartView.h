#pragma once

#include "plugin/chart/ChartPanel.h"
#include "plugin/chart/VKVQq_FftAnalyserView.h"

class KVQqPluginInstance;
class KVQqParamsManager;

/** The EQ chart area of the editor: the spectrum analyser at the back, the chart
    panel with the curves and handles in front, and the analyser's cursor
    read-out over both. The chart covers 10 .. 35000 Hz and -20 .. +20 dB. The
    owner sizes it; both layers always fill it. */
class KvqqChartView : public juce::Component
{
public:
    KvqqChartView (KVQqPluginInstance& processor, KVQqParamsManager& store);
    ~KvqqChartView() override;

    void visibilityChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override;

    static constexpr float minFrequency = 10.0f, maxFrequency = 35000.0f;
    static constexpr float minDb = -20.0f, maxDb = 20.0f;

    VKVQq_FftAnalyserView& getAnalyserView() noexcept { return analyserView; }
    ChartPanel& getPanel() noexcept { return panel; }

private:
    VKVQq_FftAnalyserView analyserView;
    ChartPanel panel;

    JUCE_DECLARE_NON_COPYABLE (KvqqChartView)
};
