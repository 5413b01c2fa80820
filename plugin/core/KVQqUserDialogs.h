#pragma once

#include <JuceHeader.h>
#include <functional>

/** The processor's way to ask the user something: the preset file choosers and
    the alert windows. Tests put a scripted stand-in here, so nothing in the
    processor needs a display. Every call returns at once; the answer arrives
    later on the message thread, or never when the dialogs object is destroyed
    first. */
class KVQqUserDialogs
{
public:
    virtual ~KVQqUserDialogs() = default;

    enum class ChooserKind
    {
        savePreset,
        loadPreset
    };

    /** Opens the save or load chooser for "*.vtrp" files in startFolder, closing
        one that is still open. onResult receives the chosen file, or File() when
        the user cancelled. The save chooser asks the user itself before it
        returns a file that exists. */
    virtual void choosePresetFile (ChooserKind kind, const juce::File& startFolder,
                                   std::function<void (const juce::File&)> onResult) = 0;

    /** A warning with a single OK button. */
    virtual void showWarning (const juce::String& title, const juce::String& message) = 0;

    /** A warning with confirmText and "Cancel"; onAnswer receives true for confirmText. */
    virtual void askToConfirm (const juce::String& title, const juce::String& message,
                               const juce::String& confirmText,
                               std::function<void (bool)> onAnswer) = 0;

    /** The desktop's own dialogs. */
    static std::unique_ptr<KVQqUserDialogs> createNative();
};
