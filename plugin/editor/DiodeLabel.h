#pragma once

#include <JuceHeader.h>
#include <functional>

/** A switch position's text, drawn as a filled outline so it looks the same on
    every machine. */
class DiodeLabel : public juce::Label
{
public:
    DiodeLabel();

    std::function<void()> onMouseDown = [] {};

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    const juce::Path& getTextPath() const noexcept { return textPath; }

private:
    juce::Path textPath;
};
