#pragma once

#include <JuceHeader.h>
#include "library/analysis/VT_FFT_Analyser.h"
#include "library/analysis/VT_FFT_AnalyserGrid.h"
#include "library/analysis/VT_FFT_EdgeFade.h"
#include <functional>
#include <memory>

namespace juce
{

/** Shows the older analyser: while visible it steps the analyser once per
    display frame, and paints a background, the shapes, the grid layers and the
    edge fade in one of seven layouts. It passes its owner's settings on to the
    analyser and, for the level range, to the grid.

    Frame steps come from a tick source: the display's vertical blank, or a
    hand-driven tick in tests (override attachTicks / detachTicks). Message
    thread only.
*/
class VT_FFT_AnalyserView : public Component
{
public:
    /** Layers a layout paints after the background. */
    enum Layer
    {
        gridLayer0,
        gridLayer1,
        gridLayer2,
        analyserLayer,
        fadeLayer
    };
    static constexpr int numLayouts = 7;

    /** A null analyser or grid gets the standard one. */
    explicit VT_FFT_AnalyserView (VT_FFT_Processor& processor, int layout = 2,
                                  std::unique_ptr<VT_FFT_Analyser> analyser = {},
                                  std::unique_ptr<VT_FFT_AnalyserGrid> grid = {});
    ~VT_FFT_AnalyserView() override;

    void visibilityChanged() override;
    void paint (Graphics& g) override;
    void resized() override;

    //==============================================================================
    /** 0: group 0 only, 1: group 1 only, 2: both, anything else: none. */
    void setChannels (const int& mode);

    /** The level range below the top line, sign ignored, at most maxDepth: no
        reading lies below the analyser's silence floor, so a deeper range would
        only add empty grid. */
    void setDepth (const float& depth);
    static constexpr float maxDepth = -VT_FFT_Analyser::silenceDb;
    void setTilt (const float& dBPerOctave);
    void setSpeed (const float& speed);
    void setFftSizeIndex (const int& index);
    void setActive (const bool& on);

    void setLayout (int newLayout)
    {
        layout = newLayout;
        resized();
        repaint();
    }
    int getLayout() const noexcept { return layout; }
    void setBackgroundColour (Colour c)
    {
        backgroundColour = c;
        repaint();
    }

    /** Replaces the default frame step; taken when the ticks are next attached. */
    std::function<void()> onVBlank;

    VT_FFT_Analyser& getAnalyser() noexcept { return *analyser; }
    VT_FFT_AnalyserGrid& getGrid() noexcept { return *grid; }
    VT_FFT_EdgeFade& getEdgeFade() noexcept { return edgeFade; }
    bool isAttached() const noexcept { return attached; }

protected:
    /** Starts calling step once per display frame. */
    virtual void attachTicks (std::function<void()> step);
    virtual void detachTicks();
    virtual void paintEdgeFade (Graphics& g) { edgeFade.paint (g, backgroundColour); }

private:
    void paintLayer (Graphics& g, Layer layer);

    std::unique_ptr<VBlankAttachment> vblank;
    bool attached = false;
    std::unique_ptr<VT_FFT_Analyser> analyser;
    std::unique_ptr<VT_FFT_AnalyserGrid> grid;
    VT_FFT_EdgeFade edgeFade;
    Colour backgroundColour { 0xff12161b };
    int layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VT_FFT_AnalyserView)
};

} // namespace juce
