#pragma once

#include <JuceHeader.h>
#include <functional>
#include <utility>

/** A settings window on the desktop: its close button, plain Escape or a close
    asked for by its content run onClose once and hide it. Its owner
    (SettingsWindowOwner) deletes it from the message loop through onClose,
    never inside the window's own callback (the caller's code still runs on
    it); a second close while the deletion waits is ignored. Whoever deletes
    it directly runs no onClose. */
class SelfClosingWindow : public juce::DocumentWindow
{
public:
    /** A window with only a close button and the native title bar, not
        resizable. The derived window shows its content member through
        setContentNonOwned, following its size. */
    explicit SelfClosingWindow (const juce::String& title);
    ~SelfClosingWindow() override;

    /** Puts the window on the desktop, always on top, centred on the
        component with the size given, and shows it. */
    void openCentredOn (juce::Component* centreOn, int width, int height);

    /** Runs onClose once and hides the window. */
    void close();
    bool isClosing() const noexcept { return closing; }

    /** Closes the window holding component, if it is one of these. */
    static void closeWindowOf (juce::Component& component);

    bool keyPressed (const juce::KeyPress&) override;
    void closeButtonPressed() override;

    std::function<void()> onClose;

private:
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE (SelfClosingWindow)
};

/** A self-closing window showing one content component it holds by value. */
template <class Content>
class SelfClosingWindowWith : public SelfClosingWindow
{
public:
    template <typename... ContentArgs>
    explicit SelfClosingWindowWith (const juce::String& title, ContentArgs&&... args)
        : SelfClosingWindow (title), content (std::forward<ContentArgs> (args)...)
    {
        setContentNonOwned (&content, true);
    }

    ~SelfClosingWindowWith() override { clearContentComponent(); }

    Content& getSettings() noexcept { return content; }

private:
    Content content;

    JUCE_DECLARE_NON_COPYABLE (SelfClosingWindowWith)
};
