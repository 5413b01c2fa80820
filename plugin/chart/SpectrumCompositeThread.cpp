/*
 * Hands each update over through one atomic: start() posts it, and whichever thread first swaps
 * posted for taken runs it. If the composing thread wins, finish() waits for its done signal; if
 * the caller wins, it runs the update in place and no signal is sent.
 */
#include "plugin/chart/SpectrumCompositeThread.h"

SpectrumCompositeThread::SpectrumCompositeThread (SpectrumComposite& p)
    : juce::Thread ("SpectrumComposite"), picture (p)
{
    startThread();
}

SpectrumCompositeThread::~SpectrumCompositeThread()
{
    juce::RectangleList<int> ignored;
    finish (ignored);
    signalThreadShouldExit();
    // The thread sleeps without a timeout, so this wakes it to see the exit flag set just before.
    work.signal();
    stopThread (-1);
}

void SpectrumCompositeThread::start()
{
    jassert (! started);
    started = true;
    // Stored before the signal, so the woken thread finds it; the release makes the placed curves
    // visible to the taker.
    job.store (posted, std::memory_order_release);
    work.signal();
}

bool SpectrumCompositeThread::finish (juce::RectangleList<int>& changed)
{
    if (! started)
        return false;

    started = false;
    auto expected = (int) posted;

    if (job.compare_exchange_strong (expected, taken, std::memory_order_acquire))
        update(); // not begun: run here
    else
        done.wait (-1); // the events' lock orders the update's writes before what follows

    job.store (none, std::memory_order_relaxed);

    for (const auto& r : area)
        changed.addWithoutMerging (r);

    return true;
}

void SpectrumCompositeThread::update()
{
    // The picture's update only adds to the area.
    area.clear();
    picture.update (area);
}

void SpectrumCompositeThread::run()
{
    for (;;)
    {
        work.wait (-1);

        if (threadShouldExit())
            return;

        // A start whose update the caller has taken back leaves nothing to do.
        auto expected = (int) posted;

        if (job.compare_exchange_strong (expected, taken, std::memory_order_acquire))
        {
            update();
            done.signal();
        }
    }
}
