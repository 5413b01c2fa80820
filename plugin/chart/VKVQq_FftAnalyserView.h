#pragma once

#include "library/widgets/GradientEdgeMask.h"
#include "plugin/chart/SpectrumCompositeThread.h"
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
    frame from the engine for every picture it makes; while a unit is connected the
    engine's input group carries the unit's passive-EQ plot, so the input curve
    shows the input as the unit shapes it.

    The picture is kept between frames (SpectrumComposite): the background and
    grid behind the curves and the fades and labels over them are rendered once
    per layout, and a picture recomposes and repaints only the columns whose
    curves moved, at most as often as the analyser's speed needs (30 pictures a
    second while the curves fall slowly or are held, 60 at the fastest speeds);
    a display frame between two pictures does nothing. A picture is composed on
    a thread of its own (SpectrumCompositeThread) between one display frame and
    the next, which copies what changed into the image painted: the host's GUI
    thread, which the plug-in's message thread is, takes the frame, places the
    curves and copies. A layout and the first paint after a pause compose at
    once, on the message thread. The picture and the
    curves are made in the display's pixels, learnt from the context the view
    is painted into (a host may scale the editor), so a repaint copies pixels
    and never resamples them. Frames stop while the editor's window is hidden
    (VtWindowShown); the first paint after that takes the newest frame first,
    so the chart is current as soon as it can be seen again.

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

    /** One display frame: shows the picture composed since the last one, and
        when a picture is due, takes the engine's newest frame into the curves
        and starts composing it. */
    void onVerticalBlank();

    /** Shows the picture being composed now, if any, as the next display frame
        would: waits for it, copies it into the image painted and repaints what changed. */
    void finishPicture();

    /** The owning chart view draws the cursor read-out through it. */
    VKVQq_FftRuller ruler;

    //==============================================================================
    static constexpr int analyserFirstOrderOffset = 3;
    static constexpr int fallbackFftOrder = 11;

    const juce::VtFftChartBuilder& getChartBuilder() const noexcept { return chartBuilder; }
    const juce::GradientEdgeMask& getEdgeMask() const noexcept { return edgeMask; }
    bool isPullingFrames() const noexcept { return vblank != nullptr; }
    float getOutlineThickness() const noexcept { return outlineThickness; }
    /** Frames taken from the engine since construction. */
    int getFramesTaken() const noexcept { return framesTaken; }
    /** The area the picture shown last asked to repaint, in the view's
        coordinates (empty: nothing moved, or no picture was shown since the
        last display frame). */
    const juce::RectangleList<int>& getLastChangedArea() const noexcept { return lastChanged; }
    /** The composite, with the picture under way finished first. */
    const SpectrumComposite& getPicture()
    {
        finishPicture();
        return picture;
    }

    /** Shortest time between two pictures for the curves' fall (the chart
        builder's fall factor, per millisecond) and the freeze setting. */
    static double pictureIntervalMs (float fallPerMs, bool held) noexcept;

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

    void takeFrame();
    void renderLayers();
    void placeCurve (int group);
    /** Brings the picture to the curves at once and repaints what changed outside the area being painted. */
    void composePicture (juce::Rectangle<int> beingPainted);
    /** Places the curves for the next picture; false: there is no picture to compose. */
    bool placeCurves();
    /** Copies the picture's changed pixels into the image painted and repaints them, outside the area being painted. */
    void showPicture (const juce::RectangleList<int>& pixels, juce::Rectangle<int> beingPainted);
    void catchUpAfterPause (juce::Rectangle<int> beingPainted);
    juce::Rectangle<int> physicalSize() const;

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
    SpectrumComposite picture;
    juce::Image shown; // the picture as painted: the message thread's while the next one is composed
    SpectrumCompositeThread composer { picture };
    float pixelScale = 1.0f; // display pixels per view pixel, learnt when painted
    bool layersDirty = true, curvesStale = false;
    juce::RectangleList<int> lastChanged;
    bool held = false;
    double lastFrameMs = 0.0, lastPictureMs = 0.0;
    int framesTaken = 0;
    juce::VtViewRefresh offThread { [this] { refreshFromStore(); } };

    JUCE_DECLARE_NON_COPYABLE (VKVQq_FftAnalyserView)
};
