#pragma once

#include <JuceHeader.h>

#include <atomic>

namespace juce
{

/** A correction curve on the chart side, evaluated at the chart's output points.
    Lives on the message thread; only its dirty flag is shared. */
class VtFilterSpectralPlotGUI
{
public:
    VtFilterSpectralPlotGUI();
    virtual ~VtFilterSpectralPlotGUI();

    virtual void finalise (MemoryBlock& valuesToFill, MemoryBlock& extraData);
    virtual int compute (float minFrequency, float maxFrequency, const float* xs, int numPoints,
                         MemoryBlock& valuesToFill, MemoryBlock& extraData);
    virtual void update (float minFrequency, float maxFrequency, const float* xs, int numPoints);
    virtual float valueAt (int index) const noexcept;

    void refresh();
    void markDirty() noexcept { dirty.store (true); }

    /** Takes the dirty flag (true once per markDirty/update). */
    bool consumeDirty() noexcept
    {
        bool expected = true;
        return dirty.compare_exchange_strong (expected, false);
    }

    int flag = 1;
    MemoryBlock values;
    MemoryBlock extra;
    int count = 0;
    int group = -1;
    float* data = nullptr;
    std::atomic<bool> dirty { false };

private:
    JUCE_DECLARE_NON_COPYABLE (VtFilterSpectralPlotGUI)
};

} // namespace juce
