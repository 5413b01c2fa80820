#pragma once

#include <JuceHeader.h>
#include <functional>

class KVQqParamsManager;

/** The only code that makes or deletes the two settings windows (snapshot
    settings, analyser settings) of one editor.

    A window deletes itself when its user closes it and then runs its close
    callback; the owner passes that on (onSnapshotClosed, onAnalyserClosed)
    unless it has been destroyed meanwhile. closeAll (the editor closing)
    deletes what is open and reports it as the windows' own close would.
    Message thread only. */
class SettingsWindowOwner
{
public:
    /** editor: the component the windows open centred on (may be null). */
    SettingsWindowOwner (KVQqParamsManager& store, juce::Component* editor);
    virtual ~SettingsWindowOwner();

    /** Told after a window went, closed by its user or by closeAll/dropAnalyser. */
    std::function<void()> onSnapshotClosed, onAnalyserClosed;

    /** Gesture modifier masks handed on to the analyser settings window. */
    void setGestureModifiers (int reset, int fine) noexcept     { resetModifiers = reset; fineModifiers = fine; }
    int getResetModifiers() const noexcept                      { return resetModifiers; }
    int getFineModifiers() const noexcept                       { return fineModifiers; }

    /** Opens the snapshot settings window unless it exists. */
    void openSnapshot();
    /** Opens the analyser window unless it exists; false deletes it without
        reporting the close (the store already says it is closed). */
    void openAnalyser (bool shouldBeOpen);
    /** Deletes the analyser window, if open, and reports its close. */
    void dropAnalyser();
    /** Deletes both windows, if open, and reports their closes. */
    void closeAll();

    juce::Component* getSnapshotWindow() const noexcept         { return snapshotWindow.getComponent(); }
    juce::Component* getAnalyserWindow() const noexcept         { return analyserWindow.getComponent(); }

protected:
    /** Make the windows: a desktop window that deletes itself when its user
        closes it, after running onClose. */
    virtual juce::Component* createSnapshotWindow (std::function<void()> onClose);
    virtual juce::Component* createAnalyserWindow (std::function<void()> onClose);

    KVQqParamsManager& store;

private:
    std::function<void()> reporter (std::function<void()> SettingsWindowOwner::* callback);

    juce::Component* editor;
    int resetModifiers = 0, fineModifiers = 0;
    juce::Component::SafePointer<juce::Component> snapshotWindow, analyserWindow;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SettingsWindowOwner)
    JUCE_DECLARE_NON_COPYABLE (SettingsWindowOwner)
};
