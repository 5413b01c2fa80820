#pragma once

#include <JuceHeader.h>
#include <limits>
#include <mutex>
#include <vector>

namespace juce
{

/** The order of the replies one unit is sent, shared by the code exchanges of
    all its controls, and how far the unit is known to have taken them.

    Replies are numbered as they are built (1, 2, ...). The unit takes them in
    that order and each reply sets every control, so once it has taken reply k
    every control shows what reply k carried, what a later reply carried, or a
    turn. A report hints at k through each control's code: the runs of replies
    that carried it, from where the control is on (a control a turn left at
    its own code says nothing). The earliest reply that lies in a run of every
    control is then known taken; when no reply fits them all, somebody turned
    a knob and nothing is learnt.

    What a report cannot tell: a knob turned onto a code of ours still on its
    way reads as the unit having taken the reply that carried it, when every
    other control's code fits that reply too. The code exchanges use the mark
    only behind a turn (HidCodeExchange), where it is the one way to learn that
    replies which carried the code the unit showed anyway were taken.

    Used on the I/O thread (and forget() under the device lock); a lock of its
    own keeps a test that drives exchanges from two threads sound. Never
    touched on the audio thread.
*/
class HidReplyLedger
{
public:
    static constexpr int64 noReply = 0;

    HidReplyLedger();

    /** The carries until endReply() belong to one new reply. */
    void beginReply() noexcept;
    void endReply() noexcept;
    /** The number of the open reply, or of a new reply of its own when none
        is open (a handle that sends alone). */
    int64 replyForCarry() noexcept;
    int64 getLastReply() const noexcept;

    /** The codes of one report are heard until endReport(). */
    void beginReport();
    /** One control's code: shows() once for each run of replies that carried
        it and may still be what the unit holds. */
    void beginControl();
    void shows (int64 first, int64 last);
    /** Alone (no report open), the control's own ranges are the hint. */
    void endControl();
    /** Takes the report's hint: the earliest reply every control agrees on. */
    void endReport();

    /** Every reply up to this one has been taken by the unit. */
    int64 getTaken() const noexcept;

    /** The unit is gone: no reply of ours is on its way any more. */
    void forget() noexcept;

private:
    struct Range
    {
        int control;
        int64 first, last;
    };

    void takeHintLocked() noexcept;

    mutable std::mutex lock;
    int64 lastReply = noReply, taken = noReply;
    bool replyOpen = false, reportOpen = false;
    std::vector<Range> ranges; // of the report being heard
    int controls = 0;
};

} // namespace juce
