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
    // The windows' callbacks refer to their owner: none may outlive it.
    delete analyserWindow.getComponent();
    delete snapshotWindow.getComponent();
}

std::function<void()> SettingsWindowOwner::reporter (std::function<void()> SettingsWindowOwner::* callback)
{
    return [safe = juce::WeakReference<SettingsWindowOwner> (this), callback]
    {
        if (auto* owner = safe.get())
            if (auto& report = owner->*callback)
                report();
    };
}

juce::Component* SettingsWindowOwner::createSnapshotWindow (std::function<void()> onClose)
{
    const float s = juce::vtScaleFactor (store.getNonAutomatableValue (SCALE_FACTOR));
    auto* window = new SettingsWindow (&store);
    window->onClose = std::move (onClose);
    window->openCentredOn (editor, juce::roundToInt ((float) SettingsWindow::designWidth * s),
                           juce::roundToInt ((float) SettingsWindow::designHeight * s));
    return window;
}

juce::Component* SettingsWindowOwner::createAnalyserWindow (std::function<void()> onClose)
{
    const float s = juce::vtScaleFactor (store.getNonAutomatableValue (SCALE_FACTOR));
    auto* window = new KVQ_FFT_SettingsWindow (&store);
    window->onClose = std::move (onClose);
    window->getSettings().setGestureModifiers (resetModifiers, fineModifiers);
    window->openCentredOn (editor, juce::roundToInt ((float) KVQ_FFT_SettingsWindow::designWidth * s),
                           juce::roundToInt ((float) KVQ_FFT_SettingsWindow::designHeight * s));
    return window;
}

void SettingsWindowOwner::openSnapshot()
{
    if (snapshotWindow == nullptr)
        snapshotWindow = createSnapshotWindow (reporter (&SettingsWindowOwner::onSnapshotClosed));
}

void SettingsWindowOwner::openAnalyser (bool shouldBeOpen)
{
    if (shouldBeOpen && analyserWindow == nullptr)
        analyserWindow = createAnalyserWindow (reporter (&SettingsWindowOwner::onAnalyserClosed));
    else if (! shouldBeOpen)
        delete analyserWindow.getComponent();
}

void SettingsWindowOwner::dropAnalyser()
{
    if (auto* w = analyserWindow.getComponent())
    {
        delete w;
        if (onAnalyserClosed)
            onAnalyserClosed();
    }
}

void SettingsWindowOwner::closeAll()
{
    dropAnalyser();
    if (auto* w = snapshotWindow.getComponent())
    {
        delete w;
        if (onSnapshotClosed)
            onSnapshotClosed();
    }
}
