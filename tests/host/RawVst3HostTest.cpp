#include "EditorPixels.h"
#include "X11HostWindow.h"
#include "X11Pointer.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <thread>
#include <utility>
#include <vector>

// The bundle hosted through the raw VST3 interfaces, as a Linux host that embeds
// each editor in a plain window of its own and hands every view of a process the
// same run loop: once a host's run loop is attached, the plug-in's message thread
// and its X connection run only when that loop calls the plug-in's handler, for
// every instance at once.
namespace
{
using namespace Steinberg;

constexpr int gainIndex = 9;

// A host-side object: every one outlives the plug-in's use of it, so the counts are the test's.
template <typename Interface>
struct HostOwned : Interface
{
    tresult PLUGIN_API queryInterface (const TUID asked, void** obj) override
    {
        const bool known = FUnknownPrivate::iidEqual (asked, Interface::iid) || FUnknownPrivate::iidEqual (asked, FUnknown::iid);
        *obj = known ? this : nullptr;
        return known ? kResultOk : kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// The host's run loop: keeps the descriptors handed to it and, while the test
// services it, polls them and calls their handlers, as the host's GUI loop does.
class RecordingRunLoop : public HostOwned<Linux::IRunLoop>
{
public:
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        registered.emplace_back (handler, fd);
        return kResultOk;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        registered.erase (std::remove_if (registered.begin(), registered.end(), [handler] (auto& r) { return r.first == handler; }),
                          registered.end());
        return kResultOk;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler*, Linux::TimerInterval) override { return kNotImplemented; }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler*) override { return kNotImplemented; }

    std::vector<int> descriptors() const
    {
        std::vector<int> fds;
        for (auto& r : registered)
            fds.push_back (r.second);
        std::sort (fds.begin(), fds.end());
        return fds;
    }

    // Services the registered descriptors until the condition holds, for at most
    // about twenty seconds (a number of 10 ms rounds), as long as a loaded
    // machine can need.
    template <typename Condition>
    bool serviceUntil (Condition condition, int rounds = 2000)
    {
        for (int round = 0; round < rounds && ! condition(); ++round)
        {
            const auto handlers = registered; // a handler may register again while called
            std::vector<pollfd> fds;
            for (auto& r : handlers)
                fds.push_back ({ r.second, POLLIN, 0 });

            ::poll (fds.data(), (nfds_t) fds.size(), 10);

            for (size_t i = 0; i < fds.size(); ++i)
                if (fds[i].revents != 0)
                    handlers[i].first->onFDIsSet (fds[i].fd);
        }
        return condition();
    }

private:
    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> registered;
};

// The frame of one view: hands out the shared run loop and sizes the window the view sits in.
class HostFrame : public HostOwned<IPlugFrame>
{
public:
    HostFrame (Linux::IRunLoop& loop, X11HostWindow& w) : runLoop (loop), window (w) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        {
            *obj = &runLoop;
            return kResultOk;
        }
        return HostOwned::queryInterface (iid, obj);
    }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* size) override
    {
        window.setSize (size->getWidth(), size->getHeight());
        return view->onSize (size);
    }

private:
    Linux::IRunLoop& runLoop;
    X11HostWindow& window;
};

class HostApplication : public HostOwned<Vst::IHostApplication>
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        juce::String ("kvq test host").copyToUTF16 ((juce::CharPointer_UTF16::CharType*) name, 128 * sizeof (Vst::TChar));
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
};

// The bundle's module, entered as a Linux host enters it.
class BundleModule
{
public:
    BundleModule()
    {
        const auto binary = juce::File (juce::String::fromUTF8 (KVQ_VST3_BUNDLE)).getChildFile ("Contents/x86_64-linux/VT KVQ.so");
        handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;

        using Entry = bool (*) (void*);
        using GetFactory = IPluginFactory* (*) ();
        auto entry = (Entry) dlsym (handle, "ModuleEntry");
        auto getFactory = (GetFactory) dlsym (handle, "GetPluginFactory");
        if (entry != nullptr && getFactory != nullptr && entry (handle))
            factory = getFactory();
    }

    ~BundleModule()
    {
        if (factory != nullptr)
        {
            factory->release();
            if (auto exit = (bool (*)()) dlsym (handle, "ModuleExit"))
                exit();
        }
        if (handle != nullptr)
            dlclose (handle);
    }

    template <typename Interface>
    Interface* create (const TUID cid)
    {
        void* obj = nullptr;
        if (factory == nullptr || factory->createInstance (cid, Interface::iid, &obj) != kResultOk)
            return nullptr;
        return static_cast<Interface*> (obj);
    }

    bool findEffectClass (TUID cid) const
    {
        for (int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
        {
            PClassInfo info;
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            {
                std::memcpy (cid, info.cid, sizeof (TUID));
                return true;
            }
        }
        return false;
    }

private:
    void* handle = nullptr;
    IPluginFactory* factory = nullptr;
};

// One instance as a host holds it: component and controller connected, and
// its editor's view embedded in a window of the host's.
struct HostedInstance
{
    HostedInstance (BundleModule& module, HostApplication& host, juce::Rectangle<int> windowArea, Linux::IRunLoop& runLoop)
        : window (windowArea), frame (runLoop, window)
    {
        TUID cid;
        if (! module.findEffectClass (cid) || (component = module.create<Vst::IComponent> (cid)) == nullptr)
            return;
        component->initialize (&host);

        TUID controllerCid;
        if (component->getControllerClassId (controllerCid) != kResultOk || (controller = module.create<Vst::IEditController> (controllerCid)) == nullptr)
            return;
        controller->initialize (&host);

        component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint);
        controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    ~HostedInstance()
    {
        removeView();
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        for (auto* point : { componentPoint, controllerPoint })
            if (point != nullptr)
                point->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    bool attachView()
    {
        view = controller != nullptr ? controller->createView (Vst::ViewType::kEditor) : nullptr;
        if (view == nullptr)
            return false;
        view->setFrame (&frame);
        return view->attached ((void*) window.windowId(), kPlatformTypeX11EmbedWindowID) == kResultTrue;
    }

    void removeView()
    {
        if (view == nullptr)
            return;
        view->removed();
        view->setFrame (nullptr);
        view->release();
        view = nullptr;
    }

    Vst::ParamID parameterId (int index) const
    {
        Vst::ParameterInfo info {};
        controller->getParameterInfo (index, info);
        return info.id;
    }

    X11HostWindow window;
    HostFrame frame;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    IPlugView* view = nullptr;
};

// A host's hold on one instance that locks as Ardour 7.3 does: it restores a state
// with its lock on the instance held, and its restartComponent takes that lock too.
// A restart made from inside setComponentState, on the restoring thread, is where
// such a host waits for itself; it is recorded instead. A restart from another
// thread waits for the restore to finish, as it would in the host.
class LockingHost : public HostOwned<Vst::IComponentHandler>
{
public:
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if ((flags & Vst::kParamValuesChanged) == 0)
            return kResultOk;

        const bool fromInsideRestore = restoringThread.load() == std::this_thread::get_id();
        std::unique_lock<std::mutex> hold { instanceLock, std::defer_lock };
        if (! fromInsideRestore)
            hold.lock();

        {
            const std::lock_guard<std::mutex> lock { recordLock };
            restarts.push_back (fromInsideRestore);
        }
        restartArrived.notify_all();
        return kResultOk;
    }

    // Loads a state into the instance as the host loads one of its presets.
    void restore (HostedInstance& instance, const juce::MemoryBlock& state)
    {
        const std::lock_guard<std::mutex> hold { instanceLock };
        restoringThread = std::this_thread::get_id();
        MemoryStream forComponent (const_cast<void*> (state.getData()), (TSize) state.getSize());
        MemoryStream forController (const_cast<void*> (state.getData()), (TSize) state.getSize());
        EXPECT_EQ (instance.component->setState (&forComponent), kResultOk);
        instance.controller->setComponentState (&forController); // JUCE's wrapper answers kNotImplemented
        restoringThread = std::thread::id();
    }

    // Whether each restart asking to re-read the values came from inside a restore.
    std::vector<bool> restartsSoFar() const
    {
        const std::lock_guard<std::mutex> lock { recordLock };
        return restarts;
    }

    // Waits until the count has arrived: through the host's run loop once an editor
    // has attached it, else on the plug-in's own message thread.
    bool awaitRestarts (size_t count, RecordingRunLoop* runLoop)
    {
        if (runLoop != nullptr)
            return runLoop->serviceUntil ([&] { return restartsSoFar().size() >= count; });

        std::unique_lock<std::mutex> lock { recordLock };
        return restartArrived.wait_for (lock, std::chrono::seconds (10), [&] { return restarts.size() >= count; });
    }

private:
    std::mutex instanceLock;
    std::atomic<std::thread::id> restoringThread {};
    mutable std::mutex recordLock;
    std::condition_variable restartArrived;
    std::vector<bool> restarts;
};

juce::MemoryBlock savedState (HostedInstance& instance)
{
    MemoryStream stream;
    EXPECT_EQ (instance.component->getState (&stream), kResultOk);
    return { stream.getData(), (size_t) stream.getSize() };
}

int pixelsThatDiffer (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < juce::jmin (a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < juce::jmin (a.getWidth(), b.getWidth()); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

struct RawVst3Host : ::testing::Test
{
    X11Pointer screen;
    HostApplication host;
    RecordingRunLoop runLoop;
    std::unique_ptr<BundleModule> module;

    void SetUp() override
    {
        if (! screen.isAvailable())
            GTEST_SKIP() << "no X server with XTest";
        module = std::make_unique<BundleModule>();
    }

    // The unit panel of an editor at these screen bounds has painted: the
    // plug-in's run loop is serviced.
    bool hasPainted (juce::Rectangle<int> area)
    {
        return area.getWidth() > 1000 && screen.grab ({ area.getCentreX(), area.getY() + area.getHeight() / 3, 1, 1 }).getPixelAt (0, 0).getBrightness() > 0.05f;
    }
};
} // namespace

TEST_F (RawVst3Host, RemovingOneViewOfASharedRunLoopKeepsTheOtherInstanceServiced)
{
    auto a = std::make_unique<HostedInstance> (*module, host, juce::Rectangle<int> { 100, 100, 400, 200 }, runLoop);
    auto b = std::make_unique<HostedInstance> (*module, host, juce::Rectangle<int> { 100, 600, 400, 200 }, runLoop);
    ASSERT_NE (a->controller, nullptr);
    ASSERT_NE (b->controller, nullptr);
    ASSERT_TRUE (a->attachView());
    ASSERT_TRUE (b->attachView());

    // A's unit panel has painted: the plug-in ran while both views were attached.
    const auto editorA = [&] { return a->window.screenBounds(); };
    ASSERT_TRUE (runLoop.serviceUntil ([&] { return hasPainted (editorA()); })) << "A's editor never painted at "
                                                                                << editorA().toString();

    const auto registeredWithBoth = runLoop.descriptors();
    ASSERT_FALSE (registeredWithBoth.empty());

    b->removeView();
    EXPECT_EQ (runLoop.descriptors(), registeredWithBoth) << "the descriptors registered once B's view is gone";

    // A host change of GAIN turns A's knob only when A's repaint runs, and that
    // runs on the plug-in's message thread: through the shared loop, or never.
    // GAIN sits at (885, 60) of the unit panel, 117 wide, below the 25 px menu bar.
    const auto knob = juce::Rectangle<int> (885, 85, 117, 117) + editorA().getPosition();
    const auto before = screen.grab (knob);
    a->controller->setParamNormalized (a->parameterId (gainIndex), 1.0);
    int changed = 0;
    EXPECT_TRUE (runLoop.serviceUntil ([&] { return (changed = pixelsThatDiffer (before, screen.grab (knob))) > 50; }))
        << changed << " pixels of A's GAIN knob changed after the host set GAIN";
}

// A window manager (Ardour's under openbox) gives X focus to the host's window
// on every press before the editor sees the press, so the embedded editor loses
// and regains focus around the double-click that opens a value box.
TEST_F (RawVst3Host, AValueTypedIntoABoxReachesTheHostWhenTheHostsWindowTakesFocusOnEveryClick)
{
    auto a = std::make_unique<HostedInstance> (*module, host, juce::Rectangle<int> { 100, 100, 400, 200 }, runLoop);
    ASSERT_NE (a->controller, nullptr);
    ASSERT_TRUE (a->attachView());
    const auto editor = [&] { return a->window.screenBounds(); };
    ASSERT_TRUE (runLoop.serviceUntil ([&] { return hasPainted (editor()); }));

    const auto gainId = a->parameterId (gainIndex);
    const auto knob = editor().getPosition() + juce::Point<int> (885 + 58, 25 + 60 + 58);
    const auto knobAndBox = juce::Rectangle<int> (885, 85, 117, 160) + editor().getPosition();
    ASSERT_EQ (EditorPixels::selection (screen.grab (knobAndBox)), 0) << "a box looks open before any click";

    // A click gives the knob keyboard focus; the test goes on once the editor
    // has taken X focus back from the host's window, so the knob is what the
    // editor remembers when the next click takes focus away again. The click
    // is too far from the next ones to count with them.
    screen.moveTo (knob - juce::Point<int> (0, 25));
    screen.focusTopLevelUnderPointer();
    screen.press();
    screen.release();
    ASSERT_TRUE (runLoop.serviceUntil ([&] { return screen.focusIsInsideTopLevelUnderPointer(); }))
        << "the editor never took focus back after a click";

    // Both clicks reach the server before the plug-in runs again, so they are a
    // double-click however long the plug-in takes meanwhile. The editor's focus
    // request, made at the first press, comes back to it once the box is open:
    // the focus change the box must survive.
    screen.moveTo (knob);
    for (int click = 0; click < 2; ++click)
    {
        screen.focusTopLevelUnderPointer();
        screen.press();
        screen.release();
    }
    int selected = 0;
    ASSERT_TRUE (runLoop.serviceUntil ([&] { return (selected = EditorPixels::selection (screen.grab (knobAndBox))) > 100; }))
        << "GAIN's box never showed its text selected, or lost it at once (" << selected << " pixels)";

    // Keys go wherever X focus is when they are sent: the editor's window
    // holds it again once the plug-in's focus request has been served. The
    // window's focus return and the keys may then reach the plug-in in one
    // batch, before any message posted meanwhile has run.
    ASSERT_TRUE (runLoop.serviceUntil ([&] { return screen.focusIsInsideTopLevelUnderPointer(); }))
        << "the editor never took X focus back from the host's window";
    const auto selectedBeforeKeys = EditorPixels::selection (screen.grab (knobAndBox));
    screen.tapKey ("3");
    screen.tapKey ("Return");

    // GAIN runs from -8 to 8 dB.
    EXPECT_TRUE (runLoop.serviceUntil ([&] { return std::abs (a->controller->getParamNormalized (gainId) - 11.0 / 16.0) < 1.0e-4; }))
        << "GAIN is at " << a->controller->getParamNormalized (gainId) << " after typing 3; the box showed " << selectedBeforeKeys
        << " selected pixels before the keys and " << EditorPixels::selection (screen.grab (knobAndBox)) << " now; X focus is "
        << (screen.focusIsInsideTopLevelUnderPointer() ? "inside" : "outside") << " the editor";
}

// The same window manager: the arrow keys move the knob clicked last, and after
// a click on no control they move nothing, whichever control JUCE's window
// remembered from the focus it lost to the host's window.
TEST_F (RawVst3Host, ArrowKeysMoveTheKnobClickedLastWhenTheHostsWindowTakesFocusOnEveryClick)
{
    auto a = std::make_unique<HostedInstance> (*module, host, juce::Rectangle<int> { 100, 100, 400, 200 }, runLoop);
    ASSERT_NE (a->controller, nullptr);
    ASSERT_TRUE (a->attachView());
    const auto editor = [&] { return a->window.screenBounds(); };
    ASSERT_TRUE (runLoop.serviceUntil ([&] { return hasPainted (editor()); }));

    struct Click
    {
        const char* what;
        juce::Point<int> at; // in the editor, below the 25 px menu bar
        int moves;           // the parameter one Up moves; -1: none
    };
    // The knobs are 117 wide; the unit panel's background lies between them.
    // The Up after the click on no control is checked by the click after it:
    // the keys are taken in order, so it has had its turn by then.
    const Click clicks[] {
        { "HI BOOST", { 595 + 58, 25 + 8 + 58 }, 5 },
        { "GAIN", { 885 + 58, 25 + 60 + 58 }, gainIndex },
        { "HI CUT", { 745 + 58, 25 + 8 + 58 }, 7 },
        { "the panel between the knobs", { 380, 25 + 30 }, -1 },
        { "HI CUT again", { 745 + 58, 25 + 8 + 58 }, 7 },
    };
    const int watched[] { 5, gainIndex, 7 };
    const auto value = [&] (int index) { return a->controller->getParamNormalized (a->parameterId (index)); };
    std::map<int, double> start, step;
    for (auto index : watched)
        start[index] = value (index);

    for (const auto& click : clicks)
    {
        SCOPED_TRACE (click.what);
        const auto before = click.moves >= 0 ? value (click.moves) : 0.0;
        screen.moveTo (editor().getPosition() + click.at);
        screen.focusTopLevelUnderPointer();
        screen.press();
        screen.release();
        // The click's own focus request has reached the editor's window, and
        // with it the focus JUCE hands back to what it remembered.
        ASSERT_TRUE (runLoop.serviceUntil ([&] { return screen.focusIsInsideTopLevelUnderPointer(); }))
            << "the editor never took focus back after the click";
        screen.tapKey ("Up");

        if (click.moves >= 0)
        {
            EXPECT_TRUE (runLoop.serviceUntil ([&] { return std::abs (value (click.moves) - before) > 1.0e-6; }))
                << "the knob clicked did not move";
            step.emplace (click.moves, value (click.moves) - before);
        }
    }

    // One step each; HI CUT clicked twice, two.
    for (auto index : watched)
        EXPECT_NEAR (value (index) - start[index], (index == 7 ? 2.0 : 1.0) * step[index], 1.0e-4) << "parameter " << index << " from " << start[index];
}

// Every restore tells the host to re-read the values, once, and only after the
// host's call has returned: a host that holds its own lock around the restore and
// takes it again in restartComponent (Ardour 7.3 loading a preset) would otherwise
// wait for itself.
TEST_F (RawVst3Host, ARestoredStateIsAnnouncedOnceEachTimeAfterTheHostsCallReturned)
{
    for (const bool editorOpen : { false, true })
    {
        SCOPED_TRACE (editorOpen ? "editor open, the host's run loop services the plug-in" : "no editor, the plug-in's own message thread");
        LockingHost lockingHost;
        auto a = std::make_unique<HostedInstance> (*module, host, juce::Rectangle<int> { 100, 100, 400, 200 }, runLoop);
        ASSERT_NE (a->controller, nullptr);
        ASSERT_EQ (a->controller->setComponentHandler (&lockingHost), kResultOk);
        if (editorOpen)
            ASSERT_TRUE (a->attachView());
        auto* loop = editorOpen ? &runLoop : nullptr;

        const auto state = savedState (*a);
        for (size_t restore = 1; restore <= 2; ++restore)
        {
            lockingHost.restore (*a, state);
            EXPECT_TRUE (lockingHost.awaitRestarts (restore, loop)) << "restore " << restore << " was never announced";
            EXPECT_EQ (lockingHost.restartsSoFar(), std::vector<bool> (restore, false))
                << "restarts after restore " << restore << " (true: made from inside the host's restore)";
        }
    }
}

// A restore's announcement still waiting when its instance goes is dropped: A's
// restart was posted before B's, so it has had its turn once B's arrives.
TEST_F (RawVst3Host, AnInstanceGoneBeforeItsRestoreIsAnnouncedTellsItsHostNothing)
{
    LockingHost hostOfA, hostOfB;
    auto a = std::make_unique<HostedInstance> (*module, host, juce::Rectangle<int> { 100, 100, 400, 200 }, runLoop);
    auto b = std::make_unique<HostedInstance> (*module, host, juce::Rectangle<int> { 100, 600, 400, 200 }, runLoop);
    ASSERT_NE (a->controller, nullptr);
    ASSERT_NE (b->controller, nullptr);
    ASSERT_EQ (a->controller->setComponentHandler (&hostOfA), kResultOk);
    ASSERT_EQ (b->controller->setComponentHandler (&hostOfB), kResultOk);
    ASSERT_TRUE (a->attachView());
    ASSERT_TRUE (b->attachView());

    hostOfA.restore (*a, savedState (*a));
    a.reset();
    hostOfB.restore (*b, savedState (*b));

    EXPECT_TRUE (hostOfB.awaitRestarts (1, &runLoop));
    EXPECT_EQ (hostOfA.restartsSoFar(), std::vector<bool> {}) << "restarts A's host received (true: from inside its restore)";
}
