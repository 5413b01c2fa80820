#pragma once

#include <JuceHeader.h>
#include "library/analysis/VT_FFT_Processor.h"
#include <functional>
#include <memory>
#include <vector>

namespace juce
{

/** The reader side of the older analysis engine: on each display frame it takes
    the newest spectra from a VT_FFT_Processor, turns magnitudes into decibels
    (optionally plus or minus a filter curve per group) and builds one shape per
    channel group, a smoothed filled curve or a row of bars read off a spline.

    Points are computed in a fixed reference space (refWidth x refHeight, a log
    frequency axis from 20 Hz to 20 kHz, 0 dB at the top, levelSpan dB down to
    the bottom) and mapped to the component by one affine transform that also
    applies the display range and the tilt. Shapes are rebuilt in place: after
    the first frame at a size, a frame allocates nothing.

    Message thread only; the processor must outlive the analyser.
*/
class VT_FFT_Analyser
{
public:
    using BufferList = VT_FFT_Processor::BufferList;

    /** A level curve added to or taken from a group's spectrum, bin by bin. */
    class FilterCurve
    {
    public:
        virtual ~FilterCurve() = default;
        virtual void setSampleRate (double sampleRate) = 0;
        virtual void setFftSize (int fftSize) = 0;
        virtual double dbAtBin (int bin) = 0;
    };

    enum Style
    {
        filledCurve = 0,
        barsStyle = 1
    };
    enum CurveOp
    {
        noCurve = 0,
        addCurve = 1,
        subtractCurve = 2
    };

    static constexpr float silenceDb = -250.0f;
    static constexpr float lowFrequency = 20.0f, highFrequency = 20000.0f;
    static constexpr int missesBeforeFloor = 11;

    explicit VT_FFT_Analyser (VT_FFT_Processor& processor);
    virtual ~VT_FFT_Analyser();

    //==============================================================================
    virtual void paint (Graphics& g);

    /** After every rebuild of the shapes. */
    virtual void spectraUpdated (int /*numGroups*/, const BufferList& /*spectra*/) {}

    /** After every change of size. */
    virtual void layoutChanged() {}

    /** One display frame: take new spectra (or count a miss) and rebuild. */
    void update();

    //==============================================================================
    void setSize (int width, int height);
    /** Ignored when a bound is not finite or the range is empty. */
    void setRange (float minDb, float maxDb);
    /** minDb := maxDb - |depth|; ignored when depth is 0 or not finite. */
    void setDepth (float depth);
    void setTilt (float dBPerOctave);
    /** 0..1 (clamped); sets the fall time. */
    void setSpeed (float speed);
    void setFftSizeIndex (int index);
    void setSampleRate (float sampleRate);
    void setActive (bool shouldBeActive) { processor.setActive (shouldBeActive); }
    void setGroupVisible (int group, bool visible);
    bool isGroupVisible (int group) const;
    /** Clears the spectra and the engine and drops every point but the first
        to the bottom edge: the shapes start from the floor. */
    virtual void reset();

    void setStyle (int newStyle) { style = newStyle; }
    void setDisplayMode (int mode) { displayMode = mode; }
    /** Rows of bars per group in bars style; allocates, so not per frame. */
    void setNumBars (int numBars);
    void setFilterCurve (std::unique_ptr<FilterCurve> curve);
    void setCurveOp (int group, int op);
    void setColours (int group, Colour stroke, Colour fill, float thickness);

    /** Lets the owner adjust each point (reference space) before it is used. */
    std::function<void (float& y, int group, int bin, float& x)> pointHook;

    //==============================================================================
    int getNumGroups() const noexcept { return (int) spectra.size(); }
    const Path& getCurve (int group) const { return curves[(size_t) group]; }
    const std::vector<Point<float>>& getBars (int group) const { return bars[(size_t) group]; }
    const std::vector<Point<float>>& getControlPoints (int group) const { return controlPoints[(size_t) group]; }
    const BufferList& getSpectra() const noexcept { return spectra; }
    const AffineTransform& getTransform() const noexcept { return transform; }
    float getMinDb() const noexcept { return minDb; }
    float getMaxDb() const noexcept { return maxDb; }
    float getFloorDb() const noexcept { return floorDb; }
    float getFallTime() const noexcept { return fallTime; }
    float getSpeed() const noexcept { return speed; }
    float getTension() const noexcept { return tension; }
    int getFirstBin() const noexcept { return firstBin; }
    int getBinCount() const noexcept { return binCount; }
    float getBottomY() const noexcept { return bottomY; }
    float getReferenceHeight() const noexcept { return refHeight; }

    /** Level of a bin as y in the reference space, for magnitude m of group g. */
    float levelOf (float magnitude, int bin, int group) const;
    float binToX (int bin) const;
    int lastBinAt (float x) const;

    /** The y of a centripetal Catmull-Rom spline through p0..p3 at the fraction
        of the way from p1.x to p2.x given by x, knots spaced by chord^alpha. */
    static float splineAt (Point<float> p0, Point<float> p1, Point<float> p2, Point<float> p3, float x, float alpha = 0.54f);

    /** Tension for a horizontal step between emitted points: steps below 2.1
        tighten the curve; others keep the current tension (returned as is). */
    static float tensionForStep (float step, float current) noexcept;

private:
    void rebuildTransform();
    void refreshFrequencyAxis();
    void clearSpectra();
    void buildCurves();
    void buildBars();
    void layoutBars();
    Point<float> hooked (float x, float y, int group, int bin);
    void reserveShapes();

    VT_FFT_Processor& processor;
    std::unique_ptr<FilterCurve> filterCurve;

    int style = filledCurve;
    BufferList spectra;
    std::vector<Path> curves;
    std::vector<std::vector<Point<float>>> controlPoints, bars;
    std::vector<int> curveOps;
    std::vector<float> strokeThickness;
    std::vector<Colour> strokeColours, fillColours;
    OwnedArray<std::atomic<bool>> groupVisible;

    int firstBin = 1, binCount = 2;
    float tension = 0.14f;
    float refWidth = 1000.0f, refHeight = 500.0f;
    float width = 0.0f, height = 0.0f;
    float sampleRate = 0.0f, binWidthHz = 1.0f;
    float leftX = 0.0f, tiltPivotX = 0.0f, pixelsPerOctave = 1.0f;
    float minSpacing = 1.0f;
    float floorDb = -90.0f;
    float magnitudeScale = 1.0f;
    float minDb = -90.0f, maxDb = 6.0f, rangeDb = 96.0f;
    float lowDb = -100.0f, highDb = 0.0f, levelSpan = 100.0f;
    float pixelsPerDb = 1.0f, topOffset = 0.0f;
    float tiltDbPerOctave = 0.0f;
    float fallTime = 100.0f;
    int displayMode = 0;
    float bottomY = 2.0f;
    AffineTransform transform;
    int fftSizeIndex = 8;
    float speed = 0.5f;

    int missCount = 0;
    bool missArmed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VT_FFT_Analyser)
};

} // namespace juce
