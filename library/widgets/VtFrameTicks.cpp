/*
 * Delivers animation frames either from a component's vertical blank or from a list of callbacks
 * stepped by hand. A single non-owning pointer selects the source that current() returns. attach
 * wraps the callback in a visibility check and passes it to that source's attachToFrames, and the
 * returned object keeps the callback registered until it is destroyed.
 */
#include "library/widgets/VtFrameTicks.h"
#include "library/widgets/VtWindowShown.h"

#include <algorithm>

namespace juce
{

namespace
{
class DisplayFrameTicks : public VtFrameTicks
{
public:
    struct Blank : Attachment
    {
        Blank (Component& c, std::function<void()> f) : blank (&c, std::move (f)) {}
        VBlankAttachment blank;
    };

    double nowMs() const noexcept override { return VtClock::monotonic().nowMs(); }

protected:
    std::unique_ptr<Attachment> attachToFrames (Component& c, std::function<void()> onFrame) override
    {
        return std::make_unique<Blank> (c, std::move (onFrame));
    }
};

VtFrameTicks* installed = nullptr;
}

VtFrameTicks& VtFrameTicks::current()
{
    static DisplayFrameTicks display;
    return installed != nullptr ? *installed : display;
}

void VtFrameTicks::install (VtFrameTicks* source)
{
    installed = source;
}

std::unique_ptr<VtFrameTicks::Attachment> VtFrameTicks::attach (Component& component, std::function<void()> onFrame)
{
    // The component outlives the attachment its owner keeps for it.
    return attachToFrames (component, [&component, f = std::move (onFrame)] {
        // Tested at each frame, so callbacks resume without attaching again once the window shows;
        // frames that fall while it is hidden are dropped, not queued.
        if (! VtWindowShown::isHidden (component))
            f();
    });
}

//==============================================================================
struct VtManualFrameTicks::ManualAttachment : Attachment
{
    // Registers a raw pointer that the destructor takes out again through owner, so the source
    // must outlive its attachments.
    ManualAttachment (VtManualFrameTicks& o, std::function<void()> f) : owner (o), onFrame (std::move (f))
    {
        owner.attachments.push_back (this);
    }

    ~ManualAttachment() override
    {
        // A callback that drops its own attachment would go on running on freed state.
        if (calling)
            ++owner.dropsInsideCallback;

        auto& list = owner.attachments;
        list.erase (std::remove (list.begin(), list.end(), this), list.end());
    }

    VtManualFrameTicks& owner;
    std::function<void()> onFrame;
    bool calling = false;
};

VtManualFrameTicks::VtManualFrameTicks() { install (this); }
VtManualFrameTicks::~VtManualFrameTicks() { install (nullptr); }

std::unique_ptr<VtFrameTicks::Attachment> VtManualFrameTicks::attachToFrames (Component&, std::function<void()> onFrame)
{
    return std::make_unique<ManualAttachment> (*this, std::move (onFrame));
}

void VtManualFrameTicks::frame()
{
    // A copy, because callbacks may attach or release and so change the list during the loop. An
    // attachment added now gets its first call in the next frame.
    const auto due = attachments;

    for (auto* a : due)
    {
        // An earlier callback may have destroyed this one, so the pointer is looked up by address
        // before it is used.
        if (std::find (attachments.begin(), attachments.end(), a) == attachments.end())
            continue;

        a->calling = true;
        a->onFrame();

        // The callback may have destroyed its own attachment, so the flag is cleared only if it is
        // still registered.
        if (std::find (attachments.begin(), attachments.end(), a) != attachments.end())
            a->calling = false;
    }
}

} // namespace juce
