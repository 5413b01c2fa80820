#pragma once

#include <JuceHeader.h>
#include <functional>

/** The parts of a product button that are drawn from one pre-rendered image:
    the dark sockets, the red lamp over the selected socket, and the clickable
    position labels of the switches. */
class ButtonDiode : public juce::Component
{
public:
    ButtonDiode() = default;

    void paint (juce::Graphics&) override;

    juce::Colour getDiodeColour() const noexcept     { return colour; }
    const juce::Image& getImage() const noexcept      { return image; }

protected:
    juce::Colour colour { 0xffff3b5eu };
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE (ButtonDiode)
};

/** A dark socket. Clicks, Return and space select its position; on a switch the
    arrow keys step to the neighbouring position. */
class ButtonDarkDiode : public ButtonDiode
{
public:
    enum OnClickMode { select = 0, next = 1, previous = 2 };

    /** -1 for the single socket of a two-state button, else the position from 0. */
    explicit ButtonDarkDiode (int positionIndex);

    std::function<void (OnClickMode)> onClick = [] (OnClickMode) {};

    const int positionIndex;
    bool isOn = false;

    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

/** The red lamp; it never takes clicks, so presses reach the socket's owner. */
class ButtonLightDiode : public ButtonDiode
{
public:
    ButtonLightDiode();

    /** Renders the lamp again in the new colour when it already has a size. */
    void setDiodeColour (juce::Colour);
    void resized() override;

private:
    void render();
};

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

    const juce::Path& getTextPath() const noexcept   { return textPath; }

private:
    juce::Path textPath;
};
