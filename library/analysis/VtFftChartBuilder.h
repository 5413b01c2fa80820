#pragma once

#include <JuceHeader.h>

#include "library/analysis/VtFftChartBuilderInterface.h"
#include "library/analysis/VtFftProcessor.h"
#include "library/analysis/VtFilterSpectralPlotGUI.h"
#include "library/processor/VtClock.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace juce
{

/** Turns the analysis engine's pixel spectra into one point list and one path per
    channel group: a logarithmic frequency axis, a linear dB axis, rise and release
    ballistics, an optional peak hold, a tilt about 1 kHz and five display modes.

    Everything runs on the message thread except getGeometry, which the engine's
    analysis thread reads at the start of every pass; that geometry lives in
    relaxed atomics, so a pass during a layout change may mix old and new values
    for one frame but never reads a torn float. The first successful layout
    attaches the builder to its engine; the destructor detaches it and leaves
    every group with a flat filter plot.

    A steady frame allocates nothing: the columns, points and paths are sized
    when the layout changes and rewritten in place.
*/
class VtFftChartBuilder : public VtFftChartBuilderInterface
{
public:
    enum DisplayMode
    {
        filledCurve = 0,
        bars,
        dots,
        pointsOnly,
        stereoCorrelation,
        numDisplayModes
    };

    enum BallisticsType
    {
        proportionalRelease = 0,
        linearRelease
    };

    struct Column
    {
        int x = 0;
        float y = 0.0f;
    };

    explicit VtFftChartBuilder (VtFftProcessor* engineToFollow);
    ~VtFftChartBuilder() override;

    //==============================================================================
    // VtFftChartBuilderInterface
    void prepare (int sampleRate, int fftSize, int groups) override;
    void setGroupVisible (int group, bool visible) override;
    void drawFrame (std::vector<AudioBuffer<float>>& frame) override { frameFunction (frame); }
    Geometry getGeometry() const noexcept override;

    //==============================================================================
    void setSize (int newWidth, int newHeight);
    void updateLayout();

    /** Modes outside 0..4 are not stored: the previous mode and its frame body stay. */
    void setDisplayMode (int mode);
    int getDisplayMode() const noexcept { return displayMode.load(); }

    /** Ignored unless 0 < min < max and both are finite. */
    void setFrequencyRange (float min, float max);
    /** Ignored unless min < max and both are finite. */
    void setLevelRange (float min, float max);
    /** dB per octave about 1 kHz; a non-finite value is ignored. */
    void setTilt (float dBPerOctave);
    /** Release speed, limited to 0..1; a non-finite value is ignored. */
    void setSpeed (float newSpeed);
    void setHold (bool shouldHold);

    /** Settings the product leaves at their defaults. */
    void setBallisticsType (int type);
    void setMaxPoints (int points);
    void setBarWidth (float requestedWidth);

    bool isGroupVisible (int group) const noexcept;
    bool isHoldOn() const noexcept { return hold.load(); }

    void updateHoldFunction();
    void updateBallistics();
    void updateTiltTransform();
    void updateBottomLine();
    void updateXScale();
    void updateReleaseRate();
    void updateFallFactor();

    /** Pixel column of a bin (bin 0 counts as 0.5). */
    int binToX (int bin) const noexcept { return binToXFractional (bin == 0 ? 0.5 : (double) bin); }

    /** Empties the engine's FIFO and outputs, puts every curve on the floor line and
        restarts the frame clock. */
    void reset();

    //==============================================================================
    // Forwarders to the engine
    void setActive (bool shouldBeActive)
    {
        if (engine != nullptr) engine->setActive (shouldBeActive);
    }
    void setFftOrder (int order)
    {
        if (engine != nullptr) engine->setFftOrder (order);
    }
    void setProcessingMode (int mode)
    {
        if (engine != nullptr) engine->setProcessingMode (mode);
    }
    void setFilterSpectralPlot (VtFilterSpectralPlot* plot);
    VtFilterSpectralPlot* getFilterSpectralPlot();
    void consumeFrame()
    {
        if (engine != nullptr) engine->consumeFrame();
    }

    /** The clock of the ballistics. */
    void setClock (const VtClock& newClock) { clock = &newClock; }

    //==============================================================================
    // What the view paints and tests read
    int getNumGroups() const noexcept { return numGroups; }
    const Path& getPath (int group) const { return paths[(size_t) group]; }
    const std::vector<Point<float>>& getPoints (int group) const { return points[(size_t) group]; }
    const std::vector<Column>& getColumns (int group) const { return columns[(size_t) group]; }
    const std::vector<int>& getColumnBinCounts() const noexcept { return columnBinCounts; }
    const std::vector<int>& getPointXs() const noexcept { return pointXs; }
    float getCorrelation (int group, int column) const { return correlation[(size_t) group][(size_t) column]; }
    int getNumColumns() const noexcept { return numColumns; }
    int getLeadingColumns() const noexcept { return leadingColumns; }
    int getSpacing() const noexcept { return spacing; }
    int getNumPoints() const noexcept { return (int) numPoints.load(); }
    float getBarWidth() const noexcept { return barWidth; }
    float getBinWidth() const noexcept { return binWidth; }
    float getBottom() const noexcept { return bottom.load (std::memory_order_relaxed); }
    float getXScale() const noexcept { return xScale; }
    float getFallFactor() const noexcept { return fallFactor; }
    float getReleasePixelsPerSecond() const noexcept { return releasePixelsPerSecond; }
    float getElapsed() const noexcept { return elapsed; }
    const AffineTransform& getTiltTransform() const noexcept { return tiltTransform; }
    VtFilterSpectralPlotGUI* getCurveHolder (int group) const { return curveHolders[group]; }

    /** The display functions, applied to every displayed value (new y, previous y). */
    float applyPointFunction (float newY, float oldY) const { return pointFunction (newY, oldY); }
    float applyReleaseFunction (float newY, float oldY) const { return releaseFunction (newY, oldY); }

private:
    using FrameFunction = std::function<void (std::vector<AudioBuffer<float>>&)>;
    using PointFunction = std::function<float (float, float)>;

    void installFrameFunction (int mode);
    bool beginFrame();
    void rebuildColumnTable();
    int binToXFractional (double bin) const noexcept;
    bool groupReadable (const std::vector<AudioBuffer<float>>& frame, int group) const noexcept;
    float mapLevel (float level) const noexcept;
    double now() const;

    void drawFilledCurve (std::vector<AudioBuffer<float>>& frame);
    void drawColumnPipeline (std::vector<AudioBuffer<float>>& frame, int mode);
    void drawCorrelation();
    bool groupSized (int group) const noexcept;
    void addShape (Path& path, int mode, Point<float> p) const;

    /** Places the output points from columns whose values columnValue (index)
        computes in column order; shared by modes 1 to 4. */
    template <typename ColumnValue>
    void runColumnPipeline (int group, int mode, bool runningPeak, ColumnValue&& columnValue);

    float proportionalReleaseOf (float newY, float oldY) const noexcept;
    float linearReleaseOf (float newY, float oldY) const noexcept;

    //==============================================================================
    VtFftProcessor* engine = nullptr;
    int numGroups = 0;
    int maxPoints = 0;
    int spacing = 1;
    std::atomic<float> left { 0.0f }, top { 0.0f };
    float width = 0.0f;
    std::atomic<float> height { 0.0f };
    std::atomic<float> bottom { 0.0f };
    std::vector<int> pointXs;
    std::vector<float> pointXsF;
    std::atomic<int> displayMode { filledCurve };
    std::vector<int> columnBinCounts;
    std::vector<int> columnXs;
    int tableBins = 0; // bins the column table covers: rows a frame must hold
    std::vector<std::vector<Column>> columns;
    std::vector<std::vector<float>> correlation;
    std::vector<std::vector<int>> silentFrames;
    OwnedArray<VtFilterSpectralPlotGUI> curveHolders;
    int numColumns = 0;
    int leadingColumns = 0;
    float binWidth = 0.0f;
    float minFrequency = 10.0f, maxFrequency = 30000.0f;
    float xScale = 0.0f;
    std::atomic<float> minLevel { -90.0f }, maxLevel { -0.0f };
    float speed = 1.0f;
    float fallFactor = 0.04f;
    float releaseRate = 48.0f;
    float releasePixelsPerSecond = 0.0f;
    std::atomic<bool> hold { false };
    float tilt = 0.0f;
    std::atomic<bool> layoutDirty { false };
    std::atomic<int64> numBins { 0 };
    std::atomic<int64> numPoints { 0 };
    std::vector<Path> paths;
    std::vector<std::vector<Point<float>>> points;
    AffineTransform tiltTransform;
    std::vector<bool> groupVisible;
    float barWidthSetting = 0.0f;
    float barWidth = 0.0f;
    int ballisticsType = proportionalRelease;
    PointFunction pointFunction;
    PointFunction releaseFunction;
    FrameFunction frameFunction;
    double lastFrameTime = 0.0; // a float of the uptime would step 16 ms after 1.5 days
    float elapsed = 0.0f;
    const VtClock* clock = &VtClock::monotonic();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtFftChartBuilder)
};

} // namespace juce
