#pragma once

#include <JuceHeader.h>

#include <vector>

namespace juce
{

/** What the analysis engine needs of the chart builder that displays its spectra.

    The chart builder implements it and attaches itself with
    VtFftProcessor::setChartBuilder. prepare, setGroupVisible and drawFrame are
    called on the message thread; getGeometry is also read on the analysis thread
    at the start of every pass, so an implementation keeps it cheap and tolerant
    of a concurrent layout change (one frame may mix old and new values).
*/
class VtFftChartBuilderInterface
{
public:
    /** Level range and plot area, in dB and pixel rows. */
    struct Geometry
    {
        float minLevel = -90.0f;
        float maxLevel = 0.0f;
        float top = 0.0f;
        float height = 0.0f;
        float bottom = 0.0f; // pixel row of the floor line, below the area
    };

    virtual ~VtFftChartBuilderInterface() = default;

    /** New sample rate, FFT size or number of channel groups. */
    virtual void prepare (int sampleRate, int fftSize, int numGroups) = 0;

    /** Shows or hides a group; the builder also passes it on to the engine's
        setGroupEnabled, so that a hidden group is no longer analysed. */
    virtual void setGroupVisible (int group, bool visible) = 0;

    /** Called once per display frame with the current result half: one buffer per
        group, channel 0 entries 0 to N/2 - 1 holding a pixel row per bin. */
    virtual void drawFrame (std::vector<AudioBuffer<float>>& frame) = 0;

    virtual Geometry getGeometry() const noexcept = 0;
};

} // namespace juce
