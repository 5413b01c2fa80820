#pragma once

#include <JuceHeader.h>
#include "library/editor/VtOpenGestures.h"
#include "library/widgets/Shadows.h"
#include "library/widgets/VtSlider.h"
#include "library/widgets/VtViewRefresh.h"
#include "plugin/editor/SliderValueTextBox.h"

/** A knob of the output stage (THD, MAKEUP): a dark pointer knob with a
    knurled ring that paints itself, its name under it and a value box that
    shows while the knob is hovered. It keeps JUCE's own vertical drag; a click
    with the reset key sets 0.

    Typed text that holds no number, or a number that is not finite, changes
    nothing whatever conversion is installed. A knob destroyed mid-drag ends
    the store gesture it opened. */
class KVQ_ThdSlider : public juce::VtSlider,
                      public juce::VtParamsManager::AutomatableParamListener,
                      public juce::VtParamsManager::NonAutomatableParamListener
{
public:
    KVQ_ThdSlider (juce::VtParamsManager* manager, int parameterIndex);
    ~KVQ_ThdSlider() override;

    /** Gives the value box the product look when laf is a KVQq_LAF. */
    void setKnobLookAndFeel (juce::LookAndFeel* laf);

    SliderValueTextBox& getValueBox() noexcept { return valueBox; }
    juce::Label& getCaption() noexcept { return caption; }
    int getParameterIndex() const noexcept { return parameterIndex; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void setName (const juce::String&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    void automatableParamChanged (int index, float value) override;
    void nonAutomatableParamChanged (int index, const juce::var& value) override;

private:
    void showValue();
    void commitTypedText();
    void followQuantise (bool on);
    void applyHighlight (int bits);
    void refreshFromStore();
    void placeValueBox();
    void renderMetalDisc();

    juce::Label caption;
    SliderValueTextBox valueBox;
    juce::VtParamsManager* manager;
    int parameterIndex;
    int highlightBit;
    juce::VtOpenGestures gestures { manager, this };
    juce::Image metalDisc; // does not turn with the knob: rendered at layout
    juce::VtViewRefresh refresh { [this] { refreshFromStore(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQ_ThdSlider)
};
