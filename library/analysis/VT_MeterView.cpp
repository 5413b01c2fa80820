#include "library/analysis/VT_MeterView.h"

namespace juce
{

VT_MeterView::VT_MeterView() = default;

VT_MeterView::~VT_MeterView()
{
    vblank.reset();
    releaseSources();
}

void VT_MeterView::prepare (double, int, int) {}
void VT_MeterView::newData (const AudioBuffer<float>&) {}
void VT_MeterView::advance (double) {}
void VT_MeterView::newData (const AudioBuffer<float>&, int) {}
void VT_MeterView::advance (double, int) {}

void VT_MeterView::detachProcessor (int sourceIndex)
{
    if (kind == Kind::several)
    {
        if (isPositiveAndBelow (sourceIndex, sources.size()))
            sources[(size_t) sourceIndex] = nullptr;
    }
    else if (sourceIndex == 0)
    {
        source = nullptr;
    }
}

void VT_MeterView::releaseSources()
{
    for (auto* p : sources)
        if (p != nullptr && p->getView() == this)
            p->setView (nullptr);

    if (source != nullptr && source->getView() == this)
        source->setView (nullptr);

    sources.clear();
    source = nullptr;
}

void VT_MeterView::takeSource (VT_DspProcessor* p)
{
    if (p != nullptr)
        p->setView (this);
}

void VT_MeterView::setSource (VT_DspProcessor* processor)
{
    releaseSources();
    kind = Kind::single;
    source = processor;
    takeSource (processor);
}

void VT_MeterView::setChannelSource (VT_DspProcessor* processor, int channel)
{
    releaseSources();
    kind = Kind::perChannel;
    source = processor;
    channelIndex = channel;
    takeSource (processor);
}

void VT_MeterView::setSources (std::vector<VT_DspProcessor*> processors)
{
    releaseSources();
    kind = Kind::several;
    sources = std::move (processors);

    for (auto* p : sources)
        takeSource (p);
}

void VT_MeterView::setClock (const VtClock& newClock)
{
    clock = &newClock;
}

void VT_MeterView::visibilityChanged()
{
    if (isVisible())
    {
        lastFrameMs = clock->nowMs();
        vblank = std::make_unique<VBlankAttachment> (this, [this] { frameStep(); });
    }
    else
    {
        vblank.reset();
    }
}

void VT_MeterView::frameStep()
{
    if (kind == Kind::several)
    {
        for (size_t i = 0; i < sources.size(); ++i)
            if (sources[i] != nullptr && sources[i]->process())
                newData (sources[i]->getOutputBuffer(), (int) i);

        const auto now = clock->nowMs();
        const auto elapsed = now - lastFrameMs;
        lastFrameMs = now;

        for (size_t i = 0; i < sources.size(); ++i)
            advance (elapsed, (int) i);
    }
    else
    {
        if (source != nullptr)
        {
            const auto gotResult = kind == Kind::perChannel ? source->processChannel (channelIndex)
                                                            : source->process();
            if (gotResult)
                newData (source->getOutputBuffer());
        }

        const auto now = clock->nowMs();
        advance (now - lastFrameMs);
        lastFrameMs = now;
    }

    repaint();
}

} // namespace juce
