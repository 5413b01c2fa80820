#pragma once

#include "library/analysis/ColumnRing.h"
#include "library/processor/VtClock.h"
#include "library/analysis/VtWaveformProcessor.h"

#include <array>
#include <atomic>
#include <memory>

namespace juce
{

/** A scrolling waveform: a render thread ("Waveform graphics") pulls columns
    from a processor at the wall-clock column rate, keeps the visible history
    and builds envelope paths ahead of time into a ring of four slots; each
    paint shows the next finished slot, newest column at the right.

    The render thread owns the histories, the paths being built, the column
    count, the size and the transform; the message thread only publishes new
    sizes (atomically) and reads finished slots. A paint with no new slot shows
    the last one again. The owner calls startRendering after construction;
    every most-derived destructor stops the thread before its members go.
*/
class VtWaveformVisualiser : public Component,
                             private Thread
{
public:
    explicit VtWaveformVisualiser (VtWaveformProcessor& processor);
    ~VtWaveformVisualiser() override;

    void startRendering();
    /** One pass of the render thread: what a wake-up does. */
    void renderOnce();
    /** The vertical-blank callback: repaint and wake the render thread. */
    void frameTick();

    void paint (Graphics&) override;
    void resized() override;

    virtual void drawFrame (Graphics&);
    virtual void updateTransform();
    virtual void clearHistory();
    virtual void pullColumns (double columnsOwed, int slot);
    virtual void buildPaths (double columnOffset, int slot);

    void setColours (Colour a, Colour b, Colour c);
    void setVerticalScale (float fractionOfHalfHeight);
    void setHorizontalExtent (float fractionOfWidth);
    void setColumnWidth (float pixels);
    void setColumnRate (double columnsPerSecond) noexcept { columnRate = columnsPerSecond; }
    void setShowLabels (bool show, Colour colour);
    void setLabelFont (const Font& font);
    void setDrawingArea (Rectangle<float> area);
    void setClock (const VtClock& newClock);

    int getColumns() const noexcept { return publishedColumns.load(); }
    int getLastPullCount() const noexcept { return lastPullCount.load(); }
    double getColumnCarry() const noexcept { return columnCarry; }
    const Path& getLabelPath() const noexcept { return labelPath; }

protected:
    static constexpr int numSlots = 4;
    enum PathKind
    {
        envelopeA,
        outsideA,
        envelopeB,
        outsideB,
        numPathKinds
    };

    /** Signals the exit, wakes the thread and waits for it with no time limit. */
    void stopRendering();
    /** The slot the current paint shows, or -1 before the first one. */
    int slotToShow() noexcept;
    /** Appends one pulled column to the histories (render thread). */
    virtual void appendColumn (const std::vector<float>& values);
    /** Sizes the histories and paths for a new column count (render thread). */
    virtual void resizeHistories (int newColumns);

    /** Render-thread copies of the published layout. */
    struct Layout
    {
        int columns = 0;
        float width = 0, height = 0, verticalScale = 0.8f, horizontalExtent = 1.0f;
    };
    Layout layout;

    Path& pathOf (PathKind kind, int slot) noexcept { return paths[(size_t) (kind * numSlots + slot)]; }
    void makeOutside (PathKind outside, PathKind envelope, int slot);

    WaitableEvent renderWake;
    Colour colourA { 0xff4a90d9 }, colourB { 0xffd9a04a }, colourC { 0xff4ad98a };
    std::atomic<float> verticalScale { 0.8f }, horizontalExtent { 1.0f };
    double columnCarry = 0.0;
    ColumnRing historyA, historyB;
    AbstractFifo slotFifo { numSlots };
    std::array<Path, numSlots * numPathKinds> paths;
    std::array<ColourGradient, 3> gradients;
    AffineTransform columnTransform;
    std::unique_ptr<VBlankAttachment> vblank;
    double lastRenderMs = 0.0;
    VtWaveformProcessor* processor = nullptr;
    std::atomic<double> columnRate { 60.0 };
    float columnWidth = 2.0f;
    std::atomic<bool> labelsDirty { true }, transformDirty { true };
    std::atomic<int> publishedColumns { 0 }, publishedWidth { 0 }, publishedHeight { 0 };
    Rectangle<float> drawingArea;
    bool showLabels = false;
    Colour labelColour { 0xffc0c0c0 };
    Font labelFont { 10.0f };
    Path labelPath;

private:
    bool holdingSlot = false;
    std::atomic<int> lastPullCount { 0 };
    const VtClock* clock = &VtClock::monotonic();

    void run() override;
    void applyLayout();
    void rebuildLabels();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtWaveformVisualiser)
};

} // namespace juce
