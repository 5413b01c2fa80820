// Against the test command's X server: JUCE's own connection, a second one
// standing in for a window manager or a host, and a handler standing in for a
// host's (GDK's ends the process on any error; this one counts them).
// GoogleTest first: Xlib's macros (None, Bool) would rename its names.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "library/widgets/platform/VtX11ErrorTrap.h"
#include "support/ChildWatchdog.h"
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
struct HeardError
{
    ::Display* display;
    int errorCode, requestCode;
};

std::vector<HeardError> heardByHost;

int hostHandler (::Display* display, XErrorEvent* event)
{
    heardByHost.push_back ({ display, event->error_code, event->request_code });
    return 0;
}

struct X11ErrorTrap : ::testing::Test
{
    juce::XWindowSystem* system = nullptr;
    ::Display* own = nullptr;   // JUCE's
    ::Display* other = nullptr; // another client's
    XErrorHandler before = nullptr;

    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X server";

        juce::VtX11ErrorTrap::install();
        system = juce::XWindowSystem::getInstance();
        own = system->getDisplay();
        other = XOpenDisplay (nullptr);
        if (own == nullptr || other == nullptr)
            GTEST_SKIP() << "no X server";

        before = XSetErrorHandler (hostHandler);
        heardByHost.clear();
    }

    void TearDown() override
    {
        if (other != nullptr)
        {
            XSetErrorHandler (before);
            XCloseDisplay (other);
        }
    }

    // A window the other client made and destroyed, as a window manager does
    // with the frame of a window that closes.
    ::Window goneWindow()
    {
        const auto w = XCreateSimpleWindow (other, DefaultRootWindow (other), 0, 0, 10, 10, 0, 0, 0);
        XSync (other, False);
        XDestroyWindow (other, w);
        XSync (other, False);
        return w;
    }

    auto& x() { return *juce::X11Symbols::getInstance(); }
};

std::ostream& operator<< (std::ostream& os, const std::vector<HeardError>& errors)
{
    for (auto& e : errors)
        os << "[error " << e.errorCode << " on request " << e.requestCode << "] ";
    return os;
}
} // namespace

TEST_F (X11ErrorTrap, RequestsAboutAWindowThatIsGoneFailSoftlyAndTheHostHearsNothing)
{
    struct Case
    {
        const char* what;
        std::function<void (::Window)> request;
    };
    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    XWindowAttributes attributes {};
    int x0, y0;
    unsigned int w, h, border, depth;

    const Case cases[] {
        { "the focus walk, JUCE's own", [&] (::Window gone) { EXPECT_FALSE (system->isParentWindowOf (DefaultRootWindow (own), gone)); } },
        { "a parent query", [&] (::Window gone) { EXPECT_EQ (x().xQueryTree (own, gone, &root, &parent, &children, &count), 0); } },
        { "the window watch's look", [&] (::Window gone) { EXPECT_EQ (x().xGetWindowAttributes (own, gone, &attributes), 0); } },
        { "a geometry query", [&] (::Window gone) { EXPECT_EQ (x().xGetGeometry (own, gone, &root, &x0, &y0, &w, &h, &border, &depth), 0); } },
        // Its error comes back later, read by whatever call reads next.
        { "a request without a reply", [&] (::Window gone) { x().xMapWindow (own, gone); x().xSync (own, False); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto gone = goneWindow();
        // The host's toolkit sets its handler again and again.
        XSetErrorHandler (hostHandler);
        const auto trappedBefore = juce::VtX11ErrorTrap::trappedErrors();

        c.request (gone);

        EXPECT_TRUE (heardByHost.empty()) << heardByHost;
        EXPECT_GT (juce::VtX11ErrorTrap::trappedErrors(), trappedBefore) << "the request did not fail";
        EXPECT_EQ (XSetErrorHandler (hostHandler), &hostHandler) << "the host's handler was not put back";
        heardByHost.clear();
    }
}

TEST_F (X11ErrorTrap, AnErrorOnAnotherConnectionReachesTheHost)
{
    const auto gone = goneWindow();
    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    EXPECT_EQ (XQueryTree (other, gone, &root, &parent, &children, &count), 0);

    ASSERT_EQ (heardByHost.size(), 1u) << heardByHost;
    EXPECT_EQ (heardByHost[0].display, other);
    EXPECT_EQ (heardByHost[0].errorCode, BadWindow);
    EXPECT_EQ (XSetErrorHandler (hostHandler), &hostHandler);
}

// A host's thread traps errors of its own connection as GDK does, setting its
// handler around each request and putting the one before back, while the
// plug-in's requests fail on the message thread: each side hears its own
// errors only, and the host's handlers are where the host put them.
namespace
{
std::atomic<int> heardByHostTrap { 0 }, heardOfJuceByHost { 0 };
::Display* juceDisplay = nullptr;

int hostTrap (::Display* display, XErrorEvent*)
{
    (display == juceDisplay ? heardOfJuceByHost : heardByHostTrap).fetch_add (1);
    return 0;
}

int hostDefault (::Display* display, XErrorEvent*)
{
    if (display == juceDisplay)
        heardOfJuceByHost.fetch_add (1);
    return 0;
}
} // namespace

TEST_F (X11ErrorTrap, AHostThreadTrappingItsOwnErrorsMeanwhileHearsAllOfThemAndNoneOfThePlugins)
{
    if (! isWatchedChild())
    {
        EXPECT_EQ (runWatched (60), "");
        return;
    }

    juceDisplay = own;
    XSetErrorHandler (hostDefault);
    const auto gone = goneWindow();
    constexpr int rounds = 2000;
    std::atomic<bool> hostDone { false };
    int misplaced = 0;

    std::thread hostThread ([&] {
        ::Window root, parent, *children = nullptr;
        unsigned int count = 0;
        for (int i = 0; i < rounds; ++i)
        {
            const auto before = XSetErrorHandler (hostTrap);
            XQueryTree (other, gone, &root, &parent, &children, &count);
            if (XSetErrorHandler (before) != &hostTrap)
                ++misplaced;
        }
        hostDone = true;
    });

    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    while (! hostDone)
        x().xQueryTree (own, gone, &root, &parent, &children, &count);
    hostThread.join();

    EXPECT_EQ (heardByHostTrap.load(), rounds) << "errors of the host's own requests its trap heard";
    EXPECT_EQ (heardOfJuceByHost.load(), 0) << "errors of the plug-in's connection a host handler heard";
    EXPECT_EQ (misplaced, 0) << "rounds in which the host's trap was no longer installed at its end";
    EXPECT_EQ (XSetErrorHandler (hostHandler), &hostDefault) << "the host's handler was not left in place";
}

// JUCE frees a window's image soon after making it when the window resizes,
// and removes its shared segment at once. Here another client holds the
// server meanwhile, so the attach is still queued when the image goes.
TEST_F (X11ErrorTrap, AnImageFreedAtOnceNeverRacesTheServer)
{
    system->createImage (false, 32, 32, true); // JUCE looks for shared memory once, before the hold
    const auto trappedBefore = juce::VtX11ErrorTrap::trappedErrors();

    XGrabServer (other);
    XSync (other, False);
    std::mutex lock;
    std::condition_variable freed;
    bool isFreed = false;
    // With the attach waiting for the server, the image is made only once the
    // server is let go: the hold ends by itself, a while later.
    std::thread holder ([&] {
        std::unique_lock<std::mutex> held (lock);
        freed.wait_for (held, std::chrono::milliseconds (300), [&] { return isFreed; });
        XUngrabServer (other);
        XSync (other, False);
    });

    system->createImage (false, 64, 64, true).setPixelAt (0, 0, juce::Colours::red);
    {
        const std::lock_guard<std::mutex> guard (lock);
        isFreed = true;
    }
    freed.notify_one();
    holder.join();
    x().xSync (own, False);

    EXPECT_TRUE (heardByHost.empty()) << heardByHost;
    EXPECT_EQ (juce::VtX11ErrorTrap::trappedErrors(), trappedBefore) << "the attach failed";
}
