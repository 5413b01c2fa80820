/*
 * Puts the questions to the user through JUCE's file chooser and alert windows. Each call starts a
 * window and returns at once; the answer comes back through the caller's function, which is moved
 * into the window's own callback. The file chooser is kept between calls, and callers get the
 * class only through the interface's factory.
 */
#include "plugin/core/KVQqUserDialogs.h"

namespace
{
class NativeDialogs final : public KVQqUserDialogs
{
public:
    void choosePresetFile (ChooserKind kind, const juce::File& startFolder,
                           std::function<void (const juce::File&)> onResult) override
    {
        const bool save = kind == ChooserKind::savePreset;

        // Replacing the chooser closes an open one; its callback never runs.
        chooser = std::make_unique<juce::FileChooser> (save ? "Save preset..." : "Load preset...",
                                                       startFolder, "*.vtrp", true);

        // Only saving warns about overwriting.
        const int flags = save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                               : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

        // The launch returns while the chooser is still open, so the chooser has to live in a
        // member and not on the stack.
        chooser->launchAsync (flags, [callback = std::move (onResult)] (const juce::FileChooser& fc) {
            // Calling an empty std::function would throw.
            if (callback)
                callback (fc.getResult());
        });
    }

    void showWarning (const juce::String& title, const juce::String& message) override
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
    }

    void askToConfirm (const juce::String& title, const juce::String& message,
                       const juce::String& confirmText, std::function<void (bool)> onAnswer) override
    {
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, title, message,
                                            confirmText, "Cancel", nullptr,
                                            juce::ModalCallbackFunction::create ([callback = std::move (onAnswer)] (int result) {
                                                // The confirm button gives 1 and Cancel gives 0, so
                                                // only confirming answers true.
                                                if (callback)
                                                    callback (result != 0);
                                            }));
    }

private:
    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace

std::unique_ptr<KVQqUserDialogs> KVQqUserDialogs::createNative()
{
    return std::make_unique<NativeDialogs>();
}
