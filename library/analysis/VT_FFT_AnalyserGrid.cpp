/*
 * Draws level lines, frequency lines and level labels over a given area. setRange and setSize
 * store the state, and paint picks lines, labels or both by layer number. Both walk the same
 * levels through forEachLevel and place them with yOf, so a label stays with its line.
 */
#include "library/analysis/VT_FFT_AnalyserGrid.h"

namespace juce
{

VT_FFT_AnalyserGrid::VT_FFT_AnalyserGrid()
{
    // A virtual call in a constructor reaches this class's version, even when a subclass overrides
    // setRange.
    setRange (minimum, maximum);
}

int VT_FFT_AnalyserGrid::stepForRange (float r) noexcept
{
    // A range of 30 gives 5, 96 gives 10 and 100 gives 20.
    return r < 40.0f ? 5 : (std::abs (r) < 100.0f ? 10 : 20);
}

void VT_FFT_AnalyserGrid::setRange (const float& newMin, const float& newMax)
{
    if (! std::isfinite (newMin) || ! std::isfinite (newMax) || newMax - newMin == 0.0f)
        return;

    minimum = newMin;
    maximum = newMax;
    range = newMax - newMin;
    step = stepForRange (range);
}

void VT_FFT_AnalyserGrid::setSize (int w, int h)
{
    width = w;
    height = h;
}

float VT_FFT_AnalyserGrid::yOf (float db) const noexcept
{
    // With -90..6 dB and a height of 480, 6 dB is at 0, 0 dB at 30 and -90 dB at 480.
    return (float) height * (maximum - db) / range;
}

void VT_FFT_AnalyserGrid::paint (Graphics& g, int layer)
{
    if (width <= 0 || height <= 0)
        return;

    if (layer == 1 || layer == 2)
        paintLines (g);
    if (layer == 0 || layer == 2)
        paintLabels (g);
}

// By an integer index, in double: adding the step to a float level stops
// changing it from about 2^29 dB on, and the walk would never end.
template <typename Callback>
void VT_FFT_AnalyserGrid::forEachLevel (Callback&& callback) const
{
    // The first multiple of step inside the range: -87 with step 10 starts at -80.
    const auto first = std::ceil ((double) jmin (minimum, maximum) / step);
    const auto highest = (double) jmax (minimum, maximum);

    for (int k = 0; k < maxLevelLines; ++k)
    {
        const auto db = (first + k) * step;

        if (db > highest)
            break;

        callback ((float) db);
    }
}

void VT_FFT_AnalyserGrid::paintLines (Graphics& g)
{
    g.setColour (lineColour);
    forEachLevel ([&] (float db) { g.drawHorizontalLine (roundToInt (yOf (db)), 0.0f, (float) width); });

    // The 3 is the number of decades across the width. At 900 pixels the lines fall at 210, 510
    // and 810.
    for (auto hz : { 100.0f, 1000.0f, 10000.0f })
        g.drawVerticalLine (roundToInt ((float) width * std::log10 (hz / 20.0f) / 3.0f), 0.0f, (float) height);
}

void VT_FFT_AnalyserGrid::paintLabels (Graphics& g)
{
    g.setColour (labelColour);
    g.setFont (10.0f);

    forEachLevel ([&] (float db) {
        // The box ends on its line, so the text sits just above it.
        g.drawText (String (roundToInt (db)), 2, roundToInt (yOf (db)) - 12, 40, 12, Justification::bottomLeft, false);
    });
}

} // namespace juce
