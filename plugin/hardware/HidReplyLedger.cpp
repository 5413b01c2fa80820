/*
 * Numbers the replies sent to a unit and works out from the codes in a report how far the unit has
 * taken them. Building a reply moves a counter on; hearing a report collects runs of reply numbers
 * per control, and closing it searches for the earliest number that fits all controls. One mutex
 * guards the counter, the mark and the runs.
 */
#include "plugin/hardware/HidReplyLedger.h"

namespace juce
{

HidReplyLedger::HidReplyLedger()
{
    ranges.reserve (256);
}

void HidReplyLedger::beginReply() noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    ++lastReply;
    replyOpen = true;
}

void HidReplyLedger::endReply() noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    replyOpen = false;
}

int64 HidReplyLedger::replyForCarry() noexcept
{
    const std::lock_guard<std::mutex> guard (lock);

    if (! replyOpen)
        ++lastReply;

    return lastReply;
}

int64 HidReplyLedger::getLastReply() const noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    return lastReply;
}

void HidReplyLedger::beginReport()
{
    const std::lock_guard<std::mutex> guard (lock);
    reportOpen = true;
    ranges.clear();
    controls = 0;
}

void HidReplyLedger::beginControl()
{
    const std::lock_guard<std::mutex> guard (lock);

    if (! reportOpen)
    {
        ranges.clear();
        controls = 0;
    }

    ++controls;
}

void HidReplyLedger::shows (int64 first, int64 last)
{
    const std::lock_guard<std::mutex> guard (lock);
    // The run belongs to the control begun last, so beginControl must come first; with none begun
    // the index is -1, which the search does not visit.
    ranges.push_back ({ controls - 1, first, last });
}

void HidReplyLedger::endControl()
{
    const std::lock_guard<std::mutex> guard (lock);

    // A control heard alone (no report open): its own ranges are the hint.
    if (! reportOpen)
        takeHintLocked();
}

void HidReplyLedger::endReport()
{
    const std::lock_guard<std::mutex> guard (lock);
    reportOpen = false;
    takeHintLocked();
}

void HidReplyLedger::takeHintLocked() noexcept
{
    // The earliest reply that lies in a range of every control: if the unit
    // took reply k, each control shows a code that reply k carried.
    auto candidate = noReply;

    for (int c = 0; c < controls; ++c)
    {
        // A control with no run leaves max here; no run can start beyond that, so the search below
        // gives up and the mark stays.
        auto earliest = std::numeric_limits<int64>::max();

        for (const auto& r : ranges)
            if (r.control == c)
                earliest = jmin (earliest, r.first);

        candidate = jmax (candidate, earliest);
    }

    for (bool moved = controls > 0; moved;)
    {
        moved = false;

        for (int c = 0; c < controls; ++c)
        {
            auto next = std::numeric_limits<int64>::max();
            bool inside = false;

            for (const auto& r : ranges)
            {
                if (r.control != c)
                    continue;

                inside = inside || (r.first <= candidate && candidate <= r.last);

                if (r.first > candidate)
                    next = jmin (next, r.first);
            }

            if (inside)
                continue;

            // No reply fits every control: somebody turned a knob.
            if (next == std::numeric_limits<int64>::max())
            {
                ranges.clear();
                controls = 0;
                return;
            }

            // With runs 2-3 and 6-8 for control 0 and 4-7 for control 1, the search starts at 4,
            // moves to 6 for control 0, finds 6 inside 4-7 and settles there.
            candidate = next;
            moved = true;
        }
    }

    // The mark can only rise here, and a number not yet handed out is ignored.
    if (candidate > taken && candidate <= lastReply)
        taken = candidate;

    ranges.clear();
    controls = 0;
}

int64 HidReplyLedger::getTaken() const noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    return taken;
}

void HidReplyLedger::forget() noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    // The count goes on instead of restarting, so numbers given out earlier stay below those of
    // later replies.
    taken = lastReply;
    replyOpen = reportOpen = false;
    ranges.clear();
    controls = 0;
}

} // namespace juce
