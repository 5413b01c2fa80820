#pragma once

#include "library/widgets/VtVBlankComponentAnimator.h"
#include <map>

namespace juce
{

/** Named animation sequences with callbacks for their start and end, played
    on its own animator, whose messages it listens to. A callback runs when the
    animator announces the start or end of the sequence of that name. Message
    thread only. */
class VtAnimatorComposer : public ActionListener
{
public:
    VtAnimatorComposer();
    ~VtAnimatorComposer() override;

    /** Registers (or replaces) a sequence and its callbacks under its name. */
    void addSequence (const String& name, const Array<AnimationStep>& steps,
                      std::function<void()> onStart = {}, std::function<void()> onEnd = {});
    /** Plays a registered sequence; an unknown name does nothing. */
    void playSequence (const String& name);

    VtVBlankComponentAnimator& getAnimator() noexcept { return animator; }

    void actionListenerCallback (const String& message) override;

private:
    struct Sequence
    {
        Array<AnimationStep> steps;
        String name;
    };

    VtVBlankComponentAnimator animator;
    std::map<String, Sequence> sequences;
    std::map<String, std::function<void()>> onSequenceStart, onSequenceEnd;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtAnimatorComposer)
};

} // namespace juce
