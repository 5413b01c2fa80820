#pragma once

#include <JuceHeader.h>

// Points HOME at a fresh empty folder for its lifetime, so whatever a processor
// writes below the user's documents lands there. Restores HOME and deletes the
// folder when it goes.
class ProcessorTestHome
{
public:
    ProcessorTestHome();
    ~ProcessorTestHome();

    const juce::File& getFolder() const noexcept { return folder; }

    // Where the processor keeps its presets under this home.
    juce::File getPresetFolder() const;

private:
    juce::File folder;
    juce::String previousHome;
    bool hadHome = false;

    JUCE_DECLARE_NON_COPYABLE (ProcessorTestHome)
};
