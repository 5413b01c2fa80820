#pragma once

#include <JuceHeader.h>
#include <functional>
#include <memory>

class KVQqParamsManager;

/** Owns the two settings windows (snapshot settings, analyser settings) of one
    editor: the only code that makes or deletes them.

    A window closed by its user runs the close callback it was made with, still
    inside its own event: the owner hands the window to the message loop, which
    deletes it once that event is over, and passes the close on
    (onSnapshotClosed, onAnalyserClosed). A close that comes after the owner
    went does nothing. closeAll (the editor closing) deletes what is open and
    reports it as the windows' own close would. Message thread only. */
class SettingsWindowOwner
{
public:
    /** editor: the component the windows open centred on (may be null). */
    SettingsWindowOwner (KVQqParamsManager& store, juce::Component* editor);
    virtual ~SettingsWindowOwner();

    /** Told after a window went, closed by its user or by closeAll/dropAnalyser. */
    std::function<void()> onSnapshotClosed, onAnalyserClosed;

    /** Gesture modifier masks handed on to the analyser settings window. */
    void setGestureModifiers (int reset, int fine) noexcept
    {
        resetModifiers = reset;
        fineModifiers = fine;
    }
    int getResetModifiers() const noexcept { return resetModifiers; }
    int getFineModifiers() const noexcept { return fineModifiers; }

    /** Opens the snapshot settings window unless it exists. */
    void openSnapshot();
    /** Opens the analyser window unless it exists; false deletes it without
        reporting the close (the store already says it is closed). */
    void openAnalyser (bool shouldBeOpen);
    /** Deletes the analyser window, if open, and reports its close. */
    void dropAnalyser();
    /** Deletes both windows, if open, and reports their closes. */
    void closeAll();

    juce::Component* getSnapshotWindow() const noexcept { return snapshotWindow.get(); }
    juce::Component* getAnalyserWindow() const noexcept { return analyserWindow.get(); }

protected:
    /** Make the windows: a desktop window that runs onClose, inside its own
        event, when its user closes it. */
    virtual std::unique_ptr<juce::Component> createSnapshotWindow (std::function<void()> onClose);
    virtual std::unique_ptr<juce::Component> createAnalyserWindow (std::function<void()> onClose);

    KVQqParamsManager& store;

private:
    using Window = std::unique_ptr<juce::Component>;

    std::function<void()> closer (Window SettingsWindowOwner::*window, std::function<void()> SettingsWindowOwner::*report);
    static void deleteLater (Window);

    juce::Component* editor;
    int resetModifiers = 0, fineModifiers = 0;
    Window snapshotWindow, analyserWindow;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SettingsWindowOwner)
    JUCE_DECLARE_NON_COPYABLE (SettingsWindowOwner)
};
