#pragma once

#include <JuceHeader.h>
#include "library/processor/VtClock.h"
#include <functional>
#include <memory>
#include <vector>

namespace juce
{

/** Where animations get their frames and their time from: a frame source that
    is also the clock the frames are timed on.

    In the product every frame is a vertical blank of the component's display and
    the time is the monotonic high-resolution millisecond counter. A test installs
    VtManualFrameTicks instead and drives both by hand, so a fade can be stepped
    without a display and without waiting.

    Message thread only.
*/
class VtFrameTicks : public VtClock
{
public:
    virtual ~VtFrameTicks() = default;

    struct Attachment
    {
        virtual ~Attachment() = default;
    };

    /** Calls back once per frame while the returned object lives, except while
        the component's window is hidden (VtWindowShown): a hidden editor takes
        no frames. Releasing the attachment from inside its own callback is not
        allowed: let the callback return first. */
    std::unique_ptr<Attachment> attach (Component& component, std::function<void()> onFrame);

    /** The source in use: the installed one, else the display's vertical blank. */
    static VtFrameTicks& current();

protected:
    /** Makes this source the current one (nullptr: back to the display). */
    static void install (VtFrameTicks*);
    /** Every frame of the source, for attach to filter. */
    virtual std::unique_ptr<Attachment> attachToFrames (Component& component, std::function<void()> onFrame) = 0;
};

/** Frames and time moved by hand; current while it exists. */
class VtManualFrameTicks : public VtFrameTicks
{
public:
    VtManualFrameTicks();
    ~VtManualFrameTicks() override;

    double nowMs() const noexcept override { return now; }

    void advance (double ms) { now += ms; }
    /** Calls every attachment that exists when the frame starts and still exists when its turn comes. */
    void frame();
    void advanceAndFrame (double ms)
    {
        advance (ms);
        frame();
    }
    int getNumAttachments() const noexcept { return (int) attachments.size(); }
    /** Attachments released from inside their own callback: always 0 when callers behave. */
    int getDropsInsideCallback() const noexcept { return dropsInsideCallback; }

protected:
    std::unique_ptr<Attachment> attachToFrames (Component&, std::function<void()> onFrame) override;

private:
    struct ManualAttachment;
    std::vector<ManualAttachment*> attachments;
    double now = 100000.0;
    int dropsInsideCallback = 0;

    JUCE_DECLARE_NON_COPYABLE (VtManualFrameTicks)
};

} // namespace juce
