/*
 * Creates and deletes the two settings windows, each held in its own unique_ptr. A user's close
 * runs the callback made by closer(), which queues the deletion and then reports, while
 * dropAnalyser() and closeAll() delete at once and report themselves. On each of these paths the
 * pointer is already null when the report runs, so the open methods can make a new window from
 * inside it.
 */
#include "plugin/editor/SettingsWindowOwner.h"

#include "library/editor/VtScaleFactor.h"
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/editor/KVQ_FFT_SettingsWindow.h"
#include "plugin/editor/SettingsWindow.h"

SettingsWindowOwner::SettingsWindowOwner (KVQqParamsManager& storeToUse, juce::Component* editorToUse)
    : store (storeToUse), editor (editorToUse)
{
}

SettingsWindowOwner::~SettingsWindowOwner()
{
    // Unlike closeAll(), this calls neither close report.
    analyserWindow.reset();
    snapshotWindow.reset();
}

// Serves both windows: the member pointers say which window and which report to use, and both are
// looked up when the close happens, so a report assigned after opening still counts.
std::function<void()> SettingsWindowOwner::closer (Window SettingsWindowOwner::*window,
                                                   std::function<void()> SettingsWindowOwner::*report)
{
    return [safe = juce::WeakReference<SettingsWindowOwner> (this), window, report] {
        if (auto* owner = safe.get())
        {
            // Handed away before the report: what the report sets off may open a new window.
            deleteLater (std::move (owner->*window));
            if (auto& callback = owner->*report)
                callback();
        }
    };
}

// The lambda holds the window in a shared_ptr because callAsync takes a std::function, which needs
// a copyable callable; capturing the unique_ptr would not compile.
void SettingsWindowOwner::deleteLater (Window window)
{
    // The window is still inside its own event: it goes when the message loop next runs.
    if (window != nullptr)
        juce::MessageManager::callAsync ([w = std::shared_ptr<juce::Component> (std::move (window))]() mutable { w.reset(); });
}

std::unique_ptr<juce::Component> SettingsWindowOwner::createSnapshotWindow (std::function<void()> onClose)
{
    // Read once, at opening: with s = 1.25 the 600 x 300 design opens at 750 x 375.
    const float s = juce::vtScaleFactor (store.getNonAutomatableValue (SCALE_FACTOR));
    auto window = std::make_unique<SettingsWindow> (&store);
    window->onClose = std::move (onClose);
    window->openCentredOn (editor, juce::roundToInt ((float) SettingsWindow::designWidth * s),
                           juce::roundToInt ((float) SettingsWindow::designHeight * s));
    return window;
}

std::unique_ptr<juce::Component> SettingsWindowOwner::createAnalyserWindow (std::function<void()> onClose)
{
    const float s = juce::vtScaleFactor (store.getNonAutomatableValue (SCALE_FACTOR));
    auto window = std::make_unique<KVQ_FFT_SettingsWindow> (&store);
    window->onClose = std::move (onClose);
    // The masks are passed as they stand now; a later setGestureModifiers() changes only the
    // owner's copies.
    window->getSettings().setGestureModifiers (resetModifiers, fineModifiers);
    window->openCentredOn (editor, juce::roundToInt ((float) KVQ_FFT_SettingsWindow::designWidth * s),
                           juce::roundToInt ((float) KVQ_FFT_SettingsWindow::designHeight * s));
    return window;
}

void SettingsWindowOwner::openSnapshot()
{
    if (snapshotWindow == nullptr)
        snapshotWindow = createSnapshotWindow (closer (&SettingsWindowOwner::snapshotWindow, &SettingsWindowOwner::onSnapshotClosed));
}

void SettingsWindowOwner::openAnalyser (bool shouldBeOpen)
{
    if (shouldBeOpen && analyserWindow == nullptr)
        analyserWindow = createAnalyserWindow (closer (&SettingsWindowOwner::analyserWindow, &SettingsWindowOwner::onAnalyserClosed));
    else if (! shouldBeOpen)
        analyserWindow.reset();
}

void SettingsWindowOwner::dropAnalyser()
{
    if (analyserWindow != nullptr)
    {
        // Deleted immediately, so this must not be reached from inside the analyser window's own
        // event.
        analyserWindow.reset();
        if (onAnalyserClosed)
            onAnalyserClosed();
    }
}

void SettingsWindowOwner::closeAll()
{
    dropAnalyser();
    if (snapshotWindow != nullptr)
    {
        snapshotWindow.reset();
        if (onSnapshotClosed)
            onSnapshotClosed();
    }
}
