#include "plugin/editor/EditorWarmUp.h"

#include "plugin/editor/MainView.h"
#include "plugin/shared/UiLook.h"

#include <condition_variable>
#include <mutex>

namespace
{
struct Layer
{
    juce::int64 id;
    int width, height;
    juce::Image image;
};

// Leaked on purpose: a static destroyed at exit could run after JUCE's own
// shutdown. The job itself is stopped by the last instance.
struct Shared
{
    std::mutex lock;
    int liveInstances = 0;
    std::unique_ptr<juce::Thread> job;
    bool finished = false; // the job ran to its end: no later instance starts one
    bool stopping = false; // the last instance is joining the job: it is not replaced meanwhile
    std::condition_variable stoppingBegan;
    juce::WaitableEvent done { true };
    std::vector<Layer> layers; // under lock

    Layer* find (juce::int64 id, int width, int height)
    {
        for (auto& l : layers)
            if (l.id == id && l.width == width && l.height == height)
                return &l;
        return nullptr;
    }
};

Shared& shared()
{
    static auto* s = new Shared();
    return *s;
}

class WarmUpJob : public juce::Thread
{
public:
    WarmUpJob() : juce::Thread ("editor warm-up") {}

    void run() override
    {
        MainView::renderStaticLayers ([this] { return threadShouldExit(); });
        if (! threadShouldExit())
        {
            const std::lock_guard<std::mutex> hold (shared().lock);
            shared().finished = true;
        }
        shared().done.signal();
    }
};

// Under the lock. A host often makes an instance only to read its description
// and destroys it at once, which stops the job; a later instance goes on with
// it (the layers already kept are not rendered again).
void startJobIfWanted (Shared& s)
{
    if (s.liveInstances == 0 || s.finished || s.stopping || (s.job != nullptr && s.job->isThreadRunning()))
        return;
    s.done.reset();
    s.job = std::make_unique<WarmUpJob>();
    s.job->startThread (juce::Thread::Priority::low);
}
}

void EditorWarmUp::instanceCreated()
{
    auto& s = shared();
    const std::lock_guard<std::mutex> hold (s.lock);
    ++s.liveInstances;
    startJobIfWanted (s);
}

void EditorWarmUp::instanceDestroyed()
{
    auto& s = shared();
    juce::Thread* toStop = nullptr;
    {
        const std::lock_guard<std::mutex> hold (s.lock);
        if (--s.liveInstances == 0 && s.job != nullptr && ! s.stopping)
        {
            toStop = s.job.get();
            toStop->signalThreadShouldExit();
            s.stopping = true;
        }
    }
    // Outside the lock: the job takes it to keep its layers.
    if (toStop != nullptr)
    {
        s.stoppingBegan.notify_all();
        toStop->stopThread (-1);
        s.done.signal();
        const std::lock_guard<std::mutex> hold (s.lock);
        s.stopping = false;
        startJobIfWanted (s); // an instance made while this one was going
    }
}

juce::Image EditorWarmUp::keptLayer (juce::int64 id, int width, int height)
{
    auto& s = shared();
    const std::lock_guard<std::mutex> hold (s.lock);
    const auto* kept = s.find (id, width, height);
    return kept != nullptr ? kept->image : juce::Image();
}

juce::Image EditorWarmUp::layer (juce::int64 id, int width, int height, Render render)
{
    if (auto kept = keptLayer (id, width, height); kept.isValid())
        return kept;

    auto image = render (width, height); // outside the lock: it takes milliseconds
    if (! image.isValid())
        return image;

    // Rendered twice at once (the job and a view): the first kept wins, so
    // the process never holds two copies.
    auto& s = shared();
    const std::lock_guard<std::mutex> hold (s.lock);
    if (const auto* kept = s.find (id, width, height))
        return kept->image;
    s.layers.push_back ({ id, width, height, image });
    return image;
}

juce::Image EditorWarmUp::cachedLayer (juce::int64 id, int width, int height, Render render)
{
    if (auto cached = juce::ImageCache::getFromHashCode (id); cached.isValid())
        return cached;

    auto image = layer (id, width, height, render);
    if (image.isValid())
        juce::ImageCache::addImageToCache (image, id);
    return image;
}

bool EditorWarmUp::waitUntilDone (int timeoutMs)
{
    auto& s = shared();
    {
        const std::lock_guard<std::mutex> hold (s.lock);
        if (s.job == nullptr)
            return true;
    }
    return s.done.wait (timeoutMs);
}

void EditorWarmUp::waitUntilBeingStopped()
{
    auto& s = shared();
    std::unique_lock<std::mutex> hold (s.lock);
    s.stoppingBegan.wait (hold, [&s] { return s.stopping; });
}
