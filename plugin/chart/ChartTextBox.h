#pragma once

#include "plugin/chart/HandleValueTextBox.h"
#include "library/editor/VtOpenGestures.h"
#include "library/params/VtParamsManager.h"
#include "library/widgets/VtViewRefresh.h"

class KVQqParamsManager;

/** The small dark box beside a band's handle with the band's values, one per
    line. Each line can be edited (the handle opens its editor on a
    double-click); typed text is read by parseTypedValue, fitted to what the
    parameter can hold and written to the store with the box as source, as one
    edit of the user's (inside a gesture of its own, as a knob's value box
    writes). The box takes no mouse clicks; its handle sizes, places, shows and
    hides it.

    What a line shows and how an edit is taken depends on the line's kind; each
    band's box is a list of lines.
*/
class ChartTextBox : public juce::Component,
                     public juce::VtParamsManager::AutomatableParamListener,
                     public juce::VtParamsManager::NonAutomatableParamListener
{
public:
    enum class LineKind
    {
        filterHz,    // a digital filter's cutoff in Hz
        filterKHz,   // a digital filter's cutoff in Hz, shown in kHz
        filterSlope, // a digital filter's on-state and slope: param ENGAGE, slopeParam SLOPE
        switchHz,    // a frequency switch, shown in Hz
        switchKHz,   // a frequency switch, shown in kHz; a number below 30 is typed in kHz
        knob,        // a unit knob
        curve        // the HI BOOST curve, in "BW"
    };

    struct Line
    {
        LineKind kind;
        int param;
        int slopeParam = -1;
    };

    struct Layout
    {
        int xParam, yParam, qParam;
        int imageId;
        std::vector<Line> lines;
    };

    ChartTextBox (KVQqParamsManager& store, Layout layout);
    ~ChartTextBox() override;

    /** The box's size at a GUI scale: 85 by 18 per line (two lines at least: 36). */
    static juce::Rectangle<int> sizeAtScale (float scale, int numLines);
    /** The background of a box drawn at twice its size: a dark rounded rectangle with a soft inner rim. */
    static juce::Image renderBackground (int width, int height);

    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void automatableParamChanged (int index, float value) override;
    void nonAutomatableParamChanged (int index, const juce::var& value) override;

    bool isEditingValue() const;
    int getNumLines() const noexcept { return lines.size(); }
    HandleValueTextBox* getLine (int i) const noexcept { return lines[i]; }
    int getXParam() const noexcept { return xParam; }
    int getYParam() const noexcept { return yParam; }
    int getQParam() const noexcept { return qParam; }
    float getScale() const noexcept { return scale; }
    const juce::Image& getBackgroundImage() const noexcept { return backgroundImage; }

private:
    juce::String textFor (const Line&) const;
    void showLine (int line);
    void takeEdit (int line);
    bool takeSlopeEdit (const Line&, juce::String text);
    void applyScale (const juce::var& stored);
    void refreshFromStore();

    KVQqParamsManager& store;
    juce::Image backgroundImage;
    int xParam = -1, yParam = -1, qParam = -1;
    float scale = 1.0f;
    juce::OwnedArray<HandleValueTextBox> lines;

    const std::vector<Line> lineKinds;
    const int imageId;
    std::vector<int> listened;
    juce::VtOpenGestures gestures;
    juce::VtViewRefresh offThread { [this] { refreshFromStore(); } };

    JUCE_DECLARE_NON_COPYABLE (ChartTextBox)
};
