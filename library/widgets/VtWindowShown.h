#pragma once

#include <JuceHeader.h>

namespace juce
{

/** Whether the window a component sits in can be seen, and nothing drawn while not.

    A host may hide a plug-in's window and keep its editor: Ardour unmaps the
    window it embeds the editor in, other hosts minimise it. JUCE keeps
    painting such an editor and keeps its frame callbacks running, so the
    editor asks the window system itself: a watch polls its probe a few times
    a second. While the window is found hidden, repaints of the watched
    component and everything in it stop there (the peer is not asked to
    paint), and frames handed out by VtFrameTicks skip every component inside
    it. A paint that still arrives (the window system exposing the window
    again) looks again at once, before anything is drawn, so the components
    painted then are the first to know. Each look that finds the window hidden
    also sets JUCE's poll of the mouse for global listeners back to its slow
    rate, which nothing in a hidden window needs faster.

    The probe is the platform's (on Linux the X11 map state of the window and
    of every window it is embedded in); tests install a ManualProbe and say
    shown or hidden by hand. A look at a window that the host has destroyed
    with its own fails softly (VtX11ErrorTrap keeps the error from the host)
    and finds it hidden. Message thread only.
*/
class VtWindowShown : private Timer
{
public:
    struct Probe
    {
        virtual ~Probe() = default;
        /** Whether the window of this component can be seen; without a
            window nothing is painted and no frame comes, so that counts as shown. */
        virtual bool isShown (Component& onDesktop) = 0;
    };

    /** The probe in use: the installed one, else the platform's. */
    static Probe& currentProbe();
    /** The window system's own (defined by its layer on Linux). */
    static Probe& platformProbe();

    /** A probe that says what it was told; current while it exists. */
    class ManualProbe : public Probe
    {
    public:
        ManualProbe();
        ~ManualProbe() override;

        bool isShown (Component&) override { return shown; }
        void setShown (bool isNowShown) noexcept { shown = isNowShown; }

    private:
        bool shown = true;
        JUCE_DECLARE_NON_COPYABLE (ManualProbe)
    };

    explicit VtWindowShown (Component& watched);
    ~VtWindowShown() override;

    /** What the last look found. */
    bool isShown() const noexcept { return shown; }
    /** Looks again now; returns what it found. */
    bool check();

    /** The watch of c or of the nearest watched component around it. */
    static VtWindowShown* find (const Component& c);
    /** True when c is inside a watched component whose window was last found hidden. */
    static bool isHidden (const Component& c);

    static constexpr int pollIntervalMs = 250;

private:
    class RepaintGate;

    void timerCallback() override { check(); }

    Component& watched;
    bool shown = true;

    JUCE_DECLARE_NON_COPYABLE (VtWindowShown)
};

} // namespace juce
