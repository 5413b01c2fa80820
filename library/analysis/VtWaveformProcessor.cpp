/*
 * Reduces a stream of frames to one peak or minimum magnitude per value and column, passed to a
 * consumer through rings of atomics. pushFrame updates the column at writePosition in place and
 * publishes it by advancing that position; popColumn reads behind it. setActive also moves
 * writePosition with a separate load and store, so it must not overlap with pushFrame.
 */
#include "library/analysis/VtWaveformProcessor.h"

namespace juce
{

VtWaveformProcessor::VtWaveformProcessor (int spc) : VtWaveformProcessor (spc, { 0.0f, 0.0f }) {}

VtWaveformProcessor::VtWaveformProcessor (int spc, std::vector<float> starts)
    : startValues (std::move (starts)),
      samplesPerColumn (jmax (1, spc)),
      column (startValues.size(), 0.0f)
{
    for (auto start : startValues)
    {
        rings.push_back (std::make_unique<std::atomic<float>[]> (ringSlots));
        for (std::uint64_t i = 0; i < ringSlots; ++i)
            rings.back()[i].store (start, std::memory_order_relaxed);
    }
}

void VtWaveformProcessor::startColumn (std::uint64_t position) noexcept
{
    for (size_t v = 0; v < rings.size(); ++v)
        rings[v][position % ringSlots].store (startValues[v], std::memory_order_relaxed);
}

void VtWaveformProcessor::pushFrame (const float* frame) noexcept
{
    const auto position = writePosition.load (std::memory_order_relaxed);
    const auto slot = position % ringSlots;

    for (size_t v = 0; v < rings.size(); ++v)
    {
        auto& cell = rings[v][slot];
        const auto magnitude = std::abs (frame[v]);
        const auto current = cell.load (std::memory_order_relaxed);
        // A positive start value selects the minimum, zero the maximum: frames -0.5 and 0.8 give
        // 0.5 from a start of 1, and 0.8 from 0.
        cell.store (startValues[v] > 0.0f ? jmin (current, magnitude) : jmax (current, magnitude),
                    std::memory_order_relaxed);
    }

    // The count runs one ahead of the frames taken: from 1, with four samples per column, the
    // fourth frame makes it 5 and closes the column.
    if (++sampleCount <= samplesPerColumn)
        return;

    sampleCount = 1;
    // The next slot is reset before the position is published, because popColumn may read it as
    // soon as it sees the new position.
    startColumn (position + 1);
    writePosition.store (position + 1, std::memory_order_release);
}

void VtWaveformProcessor::setActive (bool shouldBeActive) noexcept
{
    if (shouldBeActive && ! active.load())
    {
        // Start afresh without touching the consumer's position: columns
        // before the new one are skipped when next read.
        const auto fresh = writePosition.load (std::memory_order_relaxed) + 1;
        startColumn (fresh);
        sampleCount = 1;
        // Stored before writePosition, so a consumer that acquires the new position also sees the
        // discard limit and skips the abandoned column.
        discardBefore.store (fresh, std::memory_order_release);
        writePosition.store (fresh, std::memory_order_release);
    }

    active = shouldBeActive;
}

int VtWaveformProcessor::getPendingColumns() const noexcept
{
    const auto written = writePosition.load (std::memory_order_acquire);
    const auto read = jmax (readPosition.load (std::memory_order_acquire), discardBefore.load (std::memory_order_acquire));
    // Compared before subtracting, as the unsigned difference would wrap when the discard limit is
    // ahead.
    return written > read ? (int) jmin<std::uint64_t> (written - read, (std::uint64_t) maxPendingColumns) : 0;
}

void VtWaveformProcessor::readSlot (std::uint64_t position) noexcept
{
    for (size_t v = 0; v < rings.size(); ++v)
        column[v] = rings[v][position % ringSlots].load (std::memory_order_relaxed);
}

const std::vector<float>& VtWaveformProcessor::popColumn() noexcept
{
    auto read = jmax (readPosition.load (std::memory_order_relaxed), discardBefore.load (std::memory_order_acquire));
    const auto written = writePosition.load (std::memory_order_acquire);

    // With a limit of 10, written 25 and read 3, reading resumes at 15.
    if (written > read + (std::uint64_t) maxPendingColumns)
        read = written - (std::uint64_t) maxPendingColumns; // the oldest are dropped

    if (read < written)
        readSlot (read++);
    else
        readSlot (written);

    readPosition.store (read, std::memory_order_release);
    return column;
}

} // namespace juce
