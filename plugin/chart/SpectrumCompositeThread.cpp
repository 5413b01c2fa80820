#include "plugin/chart/SpectrumCompositeThread.h"

SpectrumCompositeThread::SpectrumCompositeThread (SpectrumComposite& p)
    : juce::Thread ("SpectrumComposite"), picture (p)
{
    startThread();
}

SpectrumCompositeThread::~SpectrumCompositeThread()
{
    if (started)
        done.wait (-1);

    signalThreadShouldExit();
    work.signal();
    stopThread (-1);
}

void SpectrumCompositeThread::start()
{
    jassert (! started);
    started = true;
    work.signal();
}

bool SpectrumCompositeThread::finish (juce::RectangleList<int>& changed)
{
    if (! started)
        return false;

    // The events' lock orders the update's writes before what follows here.
    done.wait (-1);
    started = false;

    for (const auto& r : area)
        changed.addWithoutMerging (r);

    return true;
}

void SpectrumCompositeThread::run()
{
    for (;;)
    {
        work.wait (-1);

        if (threadShouldExit())
            return;

        area.clear();
        picture.update (area);
        done.signal();
    }
}
