#pragma once

#include <JuceHeader.h>

// Names of the commands that travel through the processor's command queue.
// Every source file that includes this holds its own copies; they still compare
// equal everywhere, because JUCE pools identifier strings process-wide.
namespace CommandIds
{
static const juce::Identifier copy { "copy" };
static const juce::Identifier paste { "paste" };
static const juce::Identifier pasteToAll { "pasteToAll" };
static const juce::Identifier undo { "undo" };
static const juce::Identifier redo { "redo" };
static const juce::Identifier resetPreset { "resetPreset" };
static const juce::Identifier showDeviceSelector { "showDeviceSelector" };
static const juce::Identifier revertHardwareSettings { "revertHardwareSettings" };
}
