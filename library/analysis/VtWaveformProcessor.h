#pragma once

#include <JuceHeader.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace juce
{

/** Reduces a stream of frames to columns, each the largest magnitude of every
    channel over samplesPerColumn frames, and queues them for a display thread.

    Single producer (pushFrame, setActive on the audio thread), single consumer
    (popColumn on the render thread). The producer alone moves the write
    position, the consumer alone the read position; both are atomic. A queue
    holding more than 127 completed columns drops its oldest when read.
*/
class VtWaveformProcessor
{
public:
    static constexpr int maxPendingColumns = 127;

    explicit VtWaveformProcessor (int samplesPerColumn);
    virtual ~VtWaveformProcessor() = default;

    /** One frame: two values (three for the outline flavour). Lock-free. */
    virtual void pushFrame (const float* frame) noexcept;
    /** Switching on from off starts afresh; switching off only clears the flag. */
    virtual void setActive (bool shouldBeActive) noexcept;
    /** The oldest completed column, or, with none pending, the one still
        accumulating (not consumed). */
    virtual const std::vector<float>& popColumn() noexcept;

    /** Completed columns not yet taken (0 to 127). */
    int getPendingColumns() const noexcept;
    int getSamplesPerColumn() const noexcept { return samplesPerColumn; }
    int getNumValues() const noexcept { return (int) startValues.size(); }

protected:
    /** Each value either keeps the largest magnitude (starting at 0) or, for
        a start of 1, the smallest. */
    VtWaveformProcessor (int samplesPerColumn, std::vector<float> startValuePerChannel);

private:
    static constexpr std::uint64_t ringSlots = 256; // comfortably above 127 + the accumulating one

    std::vector<float> startValues;
    std::vector<std::unique_ptr<std::atomic<float>[]>> rings;
    std::atomic<std::uint64_t> writePosition { 0 }, readPosition { 0 }, discardBefore { 0 };
    std::atomic<bool> active { false };
    int sampleCount = 1;
    const int samplesPerColumn;
    std::vector<float> column;

    void startColumn (std::uint64_t position) noexcept;
    void readSlot (std::uint64_t position) noexcept;
};

} // namespace juce
