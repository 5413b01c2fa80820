#pragma once

#include "library/analysis/VT_DspProcessor.h"
#include "library/processor/VtClock.h"

#include <memory>
#include <vector>

namespace juce
{

/** A component that shows meter processors: while visible it polls its
    source once per display frame, hands every new result to newData, tells
    advance how much time passed, and repaints. What it draws is up to the
    subclass. Message thread only.

    The source is one processor, one channel of a processor, or several
    processors. A processor being destroyed must be detached first (the
    gain-reduction processor detaches itself).
*/
class VT_MeterView : public Component
{
public:
    VT_MeterView();
    ~VT_MeterView() override;

    virtual void prepare (double sampleRate, int maxBlockSize, int numChannels);
    virtual void newData (const AudioBuffer<float>& result);
    virtual void advance (double elapsedMs);
    /** Drops source i (0 for a single source); the view stops polling it. */
    virtual void detachProcessor (int sourceIndex);
    virtual void newData (const AudioBuffer<float>& result, int sourceIndex);
    virtual void advance (double elapsedMs, int sourceIndex);

    void setSource (VT_DspProcessor* processor);
    void setChannelSource (VT_DspProcessor* processor, int channel);
    void setSources (std::vector<VT_DspProcessor*> processors);

    /** One display frame: what the vertical blank calls while the view is visible. */
    void frameStep();

    void setClock (const VtClock& newClock);
    void visibilityChanged() override;

private:
    enum class Kind
    {
        single,
        perChannel,
        several
    };

    VT_DspProcessor* source = nullptr;
    std::vector<VT_DspProcessor*> sources;
    std::unique_ptr<VBlankAttachment> vblank;
    double lastFrameMs = 0.0;
    int channelIndex = 0;
    Kind kind = Kind::single;
    const VtClock* clock = &VtClock::monotonic();

    void releaseSources();
    void takeSource (VT_DspProcessor* p);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VT_MeterView)
};

} // namespace juce
