#pragma once

#include "plugin/chart/ChartTextBox.h"
#include "plugin/shared/UiLook.h"
#include "plugin/chart/ChartVisualState.h"
#include "library/editor/VtOpenGestures.h"
#include "library/params/VtParamsManager.h"
#include "library/widgets/VtViewRefresh.h"

#include <memory>

class KVQqParamsManager;

/** The round marker through which a band is edited on the chart.
    It sits on its band node's anchor (the band curve's point at the band's
    frequency), fades between seven visual states with the chart, publishes the
    band's dragged values as the band's drag value (the band node turns them into
    parameter writes), auditions the band after a 200 ms hold while the auditing
    option is on, and places and shows its value box beside itself. It is not a
    component: the band node owns, sizes and paints it, and the chart panel hands
    it the mouse (setting the drag state around the calls).
    A handle destroyed during a press ends the gestures it began and ends its
    audition, so the store is never left with an open gesture.
*/
class ChartHandle : public juce::VtParamsManager::NonAutomatableParamListener,
                    public juce::Timer
{
public:
    /** What a band node gives its handle at creation. */
    struct Binding
    {
        int dragValueIndex = -1;
        int xParam = -1, yParam = -1, qParam = -1, engageParam = -1;
        juce::Range<double> xLimits { 10.0, 50000.0 };
        juce::Range<double> dbLimits { -20.0, 20.0 };
        juce::Point<float> pickOffset;
        int auditionBand = 0;
        bool boxAbove = true;
    };

    static constexpr int auditionHoldMs = 200;

    ChartHandle (KVQqParamsManager& store, int bandId, juce::Colour bandColour,
                 const juce::Point<float>& anchor, int markerSize, int imageId);
    ~ChartHandle() override;

    void bind (const Binding&, std::unique_ptr<ChartTextBox> box);

    void nonAutomatableParamChanged (int index, const juce::var& value) override;
    virtual void setDbRange (float min, float max);
    virtual void setFreqRange (float min, float max);
    virtual void setListening (bool);
    virtual void animate (double elapsedMs);
    virtual void finishAnimation();
    virtual void setX (const float& x) = 0;
    virtual void setY (const float& y) = 0;
    virtual void setQ (const float& q) = 0;
    virtual void setValues (float x, float y, float q) = 0;
    /** Sizes the marker; the first size of an image id draws its cached image. */
    virtual void setSize (float width, float height);
    virtual void dragTo (juce::Point<float> targetCentre) = 0;
    /** Centres the marker on the anchor and places the value box beside it. */
    virtual void reposition();
    virtual void mouseDown (const juce::MouseEvent&) = 0;
    virtual void mouseUp (const juce::MouseEvent&) = 0;
    virtual void mouseDoubleClick (const juce::MouseEvent&) = 0;
    virtual void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
    virtual void paint (juce::Graphics&);

    /** Auditions the band: the hold has lasted 200 ms. */
    void timerCallback() override;

    void setChartSize (int width, int height);
    void setActive (bool b) { active = b; }
    void updateVisualState();

    float pickDistance (juce::Point<float> p) const noexcept;
    /** The value box is shown and p (chart pixels) lies on it. */
    bool isValueBoxAt (juce::Point<float> p) const;
    ChartTextBox* getTextBox() const noexcept { return textBox.get(); }
    bool isEditingValue() const { return textBox != nullptr && textBox->isEditingValue(); }

    float xToFrequency (float x) const noexcept;
    float yToDecibels (float y) const noexcept;

    /** The chart panel's press, drag, release and wheel on this handle. A drag
        moves the marker by the pointer's travel since the press or the last
        wheel step; a wheel step during a press swallows the next drag event. */
    void press (const juce::MouseEvent&);
    void dragFromPress (const juce::MouseEvent&);
    void release (const juce::MouseEvent&);
    void wheel (const juce::MouseEvent&, const juce::MouseWheelDetails&);
    bool isDragging() const noexcept { return dragging; }
    bool isWheelPending() const noexcept { return wheelPending; }

    int getBandId() const noexcept { return bandId; }
    juce::Rectangle<float> getBounds() const noexcept { return bounds; }
    float getXValue() const noexcept { return xValue; }
    float getYValue() const noexcept { return yValue; }
    float getQValue() const noexcept { return qValue; }
    bool isActive() const noexcept { return active; }
    ChartVisualState getVisualState() const noexcept { return visualState; }
    float getRingAlpha() const noexcept { return ringAlpha; }
    float getImageAlpha() const noexcept { return imageAlpha; }
    float getBodyAlpha() const noexcept { return bodyAlpha; }
    const juce::Image& getHandleImage() const noexcept { return handleImage; }
    float getScale() const noexcept { return scale; }
    const Binding& getBinding() const noexcept { return binding; }

    /** The band bits a hover or drag value holds (0 for anything but a number). */
    static int bandBitsOf (const juce::var& value);

    static juce::Colour bodyColour() noexcept { return UiPalette::ink(); }
    /** The marker drawn at width by height: the band colour with a faint dark centre and a light rim. */
    static juce::Image renderMarker (int width, int height, juce::Colour band);

protected:
    void writeDragValue();
    void writeAuditionBand (int band);
    void stopAudition();
    /** Starts the audition hold when the auditing option is on. */
    void startAuditionHold();
    /** Opens the drag's gestures on the x and y parameters (once per press). */
    void beginGestures();
    void endGestures();
    /** Every gesture the handle opens, so that a handle destroyed mid-press closes exactly those. */
    juce::VtOpenGestures gestures;
    /** The first line of the value box under p (chart pixels), or -1. */
    int lineAt (juce::Point<int> p) const;
    /** A switch parameter's position in Hz, or a plain parameter's value. */
    float storedFrequency() const;
    float storedValue (int index) const;

    juce::Rectangle<float> bounds;
    float boxGap = 0.0f;
    KVQqParamsManager& store;
    const int bandId;
    juce::Image handleImage;
    Binding binding;
    float xValue = -1.0f, yValue = -1.0f, qValue = -1.0f;
    juce::Range<float> dbRange { -20.0f, 20.0f };
    juce::Range<float> freqRange { 10.0f, 50000.0f };
    int chartWidth = 0, chartHeight = 0;
    const juce::Colour bandColour;
    float ringAlpha = 0.0f, imageAlpha = 0.0f, bodyAlpha = 0.0f;
    float ringTarget = 0.0f, imageTarget = 0.0f, bodyTarget = 0.0f;
    float ringVelocity = 0.0f, imageVelocity = 0.0f, bodyVelocity = 0.0f;
    juce::Time lastWheelTime;
    float scale = 1.0f;
    ChartVisualState visualState = ChartVisualState::hidden;
    bool dragged = false, active = false, hovered = false, mouseOverEditor = false;
    std::unique_ptr<ChartTextBox> textBox;
    const juce::Point<float>& anchor;

private:
    juce::Point<float> downPoint;
    juce::Rectangle<float> dragStartBounds;
    bool dragging = false;
    bool wheelPending = false;

    bool rangesUsable() const noexcept;
    void applyNonAutomatable (int index, const juce::var& value);
    void refreshFromStore();

    const int markerSize;
    const int imageId;
    bool listening = false;
    bool auditioned = false;
    juce::VtViewRefresh offThread { [this] { refreshFromStore(); } };

    JUCE_DECLARE_NON_COPYABLE (ChartHandle)
};
