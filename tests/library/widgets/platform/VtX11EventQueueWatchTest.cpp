// Against the test command's X server: JUCE's own connection, and a second one
// standing in for a window manager that asks the window to close.
// GoogleTest first: Xlib's macros (None, Bool) would rename its names.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
// X.h's None would rename an enumerator of the modules included after this one.
#undef None
#include "library/widgets/platform/VtX11EventQueueWatch.h"
#include "support/BareEditorHost.h"
#include "support/MessagePump.h"
#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
struct ClosableWindow : juce::Component
{
    int closeRequests = 0;
    void userTriedToCloseWindow() override { ++closeRequests; }
};

struct EditorOpen
{
    kvqtest::BareProcessor processor;
    kvqtest::ScaledEditor editor { processor };
};

struct X11EventQueueWatch : ::testing::Test
{
    ::Display* own = nullptr;   // JUCE's
    ::Display* other = nullptr; // the window manager's
    ClosableWindow window;

    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X server";

        own = juce::XWindowSystem::getInstance()->getDisplay();
        other = XOpenDisplay (nullptr);
        if (own == nullptr || other == nullptr)
            GTEST_SKIP() << "no X server";

        // Never mapped: nothing the server does by itself sends it an event.
        window.setSize (40, 40);
        window.addToDesktop (0);
    }

    void TearDown() override
    {
        window.removeFromDesktop();
        if (other != nullptr)
            XCloseDisplay (other);
    }

    int queuedAtJuce() { return juce::X11Symbols::getInstance()->xEventsQueued (own, QueuedAlready); }

    // The window manager's request reaches JUCE's socket, and a round trip of
    // JUCE's own (as a paint makes) reads it into Xlib's queue: the socket is
    // empty, and the event loop sees nothing to read.
    void closeRequestReadAhead()
    {
        auto& x = *juce::X11Symbols::getInstance();
        x.xSync (own, False);

        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.window = (::Window) window.getPeer()->getNativeHandle();
        e.xclient.message_type = XInternAtom (other, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = (long) XInternAtom (other, "WM_DELETE_WINDOW", False);
        XSendEvent (other, e.xclient.window, False, NoEventMask, &e);
        XSync (other, False);

        x.xSync (own, False);
    }
};
} // namespace

TEST_F (X11EventQueueWatch, AnEventReadAheadByARoundTripReachesItsWindow)
{
    struct Case
    {
        const char* what;
        std::function<std::shared_ptr<void>()> open;
    };
    const Case cases[] {
        { "a watch", [] { return std::make_shared<juce::VtX11EventQueueWatch>(); } },
        { "an editor open", [] { return std::make_shared<EditorOpen>(); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto watching = c.open();
        const auto before = window.closeRequests;

        closeRequestReadAhead();
        ASSERT_GT (queuedAtJuce(), 0) << "the round trip left nothing in Xlib's queue";

        kvqtest::pumpMessagesUntil ([&] { return window.closeRequests > before; });
        EXPECT_EQ (window.closeRequests - before, 1) << queuedAtJuce() << " events still wait in Xlib's queue";
    }
}

TEST_F (X11EventQueueWatch, HandingOverAtOnceEmptiesTheQueue)
{
    closeRequestReadAhead();
    const auto queued = queuedAtJuce();
    ASSERT_GT (queued, 0) << "the round trip left nothing in Xlib's queue";

    EXPECT_EQ (juce::VtX11EventQueueWatch::handOverQueuedEvents(), queued);
    EXPECT_EQ (window.closeRequests, 1);
    EXPECT_EQ (queuedAtJuce(), 0);
}
