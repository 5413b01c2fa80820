/*
 * Hosts the analyser, grid and edge fade in one component and drives them by frame ticks. Becoming
 * visible resets the analyser and attaches a tick that updates and repaints; hiding detaches it. A
 * table of layouts decides which parts are sized and in which order they are painted. Level depth
 * goes to both grid and analyser so their scales match.
 */
#include "library/analysis/VT_FFT_AnalyserView.h"

#include <array>

namespace juce
{

namespace
{
using L = VT_FFT_AnalyserView::Layer;

struct LayoutRow
{
    bool sizesGrid, sizesFade;
    int numLayers;
    std::array<L, 4> paintOrder;
};

// Indexed by layout number, with paintOrder running from back to front. The size flags must be set
// for a grid or fade that the row paints, as resized skips the others.
const std::array<LayoutRow, VT_FFT_AnalyserView::numLayouts> layouts { {
    // clang-format off
    { false, false, 1, { L::analyserLayer } },
    { true,  false, 2, { L::gridLayer2, L::analyserLayer } },
    { true,  true,  4, { L::gridLayer1, L::analyserLayer, L::fadeLayer, L::gridLayer0 } },
    { true,  false, 2, { L::analyserLayer, L::gridLayer2 } },
    { true,  true,  4, { L::analyserLayer, L::gridLayer1, L::fadeLayer, L::gridLayer0 } },
    { false, true,  2, { L::analyserLayer, L::fadeLayer } },
    { true,  false, 2, { L::analyserLayer, L::gridLayer0 } },
    // clang-format on
} };

const LayoutRow* rowOf (int layout)
{
    // An unknown layout yields null, and the view then paints its background alone.
    return isPositiveAndBelow (layout, VT_FFT_AnalyserView::numLayouts) ? &layouts[(size_t) layout] : nullptr;
}
}

VT_FFT_AnalyserView::VT_FFT_AnalyserView (VT_FFT_Processor& processor, int initialLayout,
                                          std::unique_ptr<VT_FFT_Analyser> a, std::unique_ptr<VT_FFT_AnalyserGrid> gr)
    : analyser (a != nullptr ? std::move (a) : std::make_unique<VT_FFT_Analyser> (processor)),
      grid (gr != nullptr ? std::move (gr) : std::make_unique<VT_FFT_AnalyserGrid>()),
      layout (initialLayout)
{
    // The grid starts from the analyser's range; setDepth relies on both having the same top
    // level.
    grid->setRange (analyser->getMinDb(), analyser->getMaxDb());
    setOpaque (true);
}

VT_FFT_AnalyserView::~VT_FFT_AnalyserView()
{
    attached = false;
    // The tick captures this and uses the analyser, so it stops before either is destroyed. In a
    // destructor the call reaches this class's detachTicks, not an override.
    detachTicks();
    onVBlank = nullptr;
    grid.reset();
    analyser.reset();
}

//==============================================================================
void VT_FFT_AnalyserView::attachTicks (std::function<void()> step)
{
    vblank = std::make_unique<VBlankAttachment> (this, std::move (step));
}

void VT_FFT_AnalyserView::detachTicks()
{
    vblank.reset();
}

void VT_FFT_AnalyserView::visibilityChanged()
{
    if (isVisible() && ! attached)
    {
        // Resetting before ticks start makes the shapes rise from the floor instead of showing old
        // spectra.
        analyser->reset();
        attached = true;

        if (onVBlank)
        {
            // The step is chosen once, on attaching. It tests onVBlank again because the owner may
            // clear it later, and it replaces both the update and the repaint below.
            attachTicks ([this] { if (onVBlank) onVBlank(); });
        }
        else
        {
            attachTicks ([this] {
                analyser->update();
                repaint (0, 0, getWidth(), getHeight());
            });
        }
    }
    else if (! isVisible() && attached)
    {
        attached = false;
        detachTicks();
    }

    setOpaque (true);
}

void VT_FFT_AnalyserView::resized()
{
    // setLayout calls this too, so a part that the new layout starts using gets its size.
    if (auto* row = rowOf (layout))
    {
        if (row->sizesGrid)
            grid->setSize (getWidth(), getHeight());
        if (row->sizesFade)
            edgeFade.setSize (getWidth(), getHeight());
    }

    // The analyser is sized in every layout, even an unknown one.
    analyser->setSize (getWidth(), getHeight());
}

void VT_FFT_AnalyserView::paint (Graphics& g)
{
    g.fillAll (backgroundColour);

    if (auto* row = rowOf (layout))
        for (int i = 0; i < row->numLayers; ++i)
            paintLayer (g, row->paintOrder[(size_t) i]);
}

void VT_FFT_AnalyserView::paintLayer (Graphics& g, Layer layer)
{
    switch (layer)
    {
        case gridLayer0: grid->paint (g, 0); break;
        case gridLayer1: grid->paint (g, 1); break;
        case gridLayer2: grid->paint (g, 2); break;
        case analyserLayer: analyser->paint (g); break;
        case fadeLayer: paintEdgeFade (g); break;
    }
}

//==============================================================================
void VT_FFT_AnalyserView::setChannels (const int& mode)
{
    analyser->setGroupVisible (0, mode == 0 || mode == 2);
    analyser->setGroupVisible (1, mode == 1 || mode == 2);
}

void VT_FFT_AnalyserView::setDepth (const float& depth)
{
    // Rejected before either part changes, so grid and analyser cannot end up with different
    // ranges.
    if (! std::isfinite (depth) || depth == 0.0f)
        return;

    // A depth of -300 becomes 250; a depth of 60 with the top at 6 shows -54..6 in both parts.
    const float bounded = jmin (std::abs (depth), maxDepth);
    const float maximum = grid->getMaximum();
    const float minimum = maximum - bounded;
    grid->setRange (minimum, maximum);
    analyser->setDepth (bounded);
}

// No repaint is requested here: the next default frame step rebuilds the shapes with the new tilt.
void VT_FFT_AnalyserView::setTilt (const float& dBPerOctave) { analyser->setTilt (dBPerOctave); }
void VT_FFT_AnalyserView::setSpeed (const float& speed) { analyser->setSpeed (speed); }
void VT_FFT_AnalyserView::setFftSizeIndex (const int& index) { analyser->setFftSizeIndex (index); }
void VT_FFT_AnalyserView::setActive (const bool& on) { analyser->setActive (on); }

} // namespace juce
