/*
 * Stores step lists and callbacks by name and passes the requested list to the animator, which
 * reports back through text messages. A message is decoded to an event, and the text after its
 * first ": " selects the entry. Only start and end events run a callback.
 */
#include "library/widgets/VtAnimatorComposer.h"

namespace juce
{

VtAnimatorComposer::VtAnimatorComposer()
{
    animator.addActionListener (this);
}

VtAnimatorComposer::~VtAnimatorComposer()
{
    animator.removeActionListener (this);
    sequences.clear();
    onSequenceStart.clear();
    onSequenceEnd.clear();
}

void VtAnimatorComposer::addSequence (const String& name, const Array<AnimationStep>& steps,
                                      std::function<void()> onStart, std::function<void()> onEnd)
{
    // Both the map key and the stored name are set here, so the callback lookup by key agrees with
    // the match by name.
    sequences[name] = { steps, name };
    onSequenceStart[name] = std::move (onStart);
    onSequenceEnd[name] = std::move (onEnd);
}

void VtAnimatorComposer::playSequence (const String& name)
{
    const auto found = sequences.find (name);

    if (found != sequences.end())
        animator.playSequence (found->second.name, found->second.steps);
}

void VtAnimatorComposer::actionListenerCallback (const String& message)
{
    const auto event = VtVBlankComponentAnimator::getEvent (message);

    if (event == VtVBlankComponentAnimator::noEvent)
        return;

    // The whole subject must match: "b" is not the end of "ab".
    const auto subject = message.fromFirstOccurrenceOf (": ", false, false);

    for (const auto& [key, sequence] : sequences)
    {
        if (sequence.name != subject)
            continue;

        const auto* callbacks = event == VtVBlankComponentAnimator::animSequenceStart ? &onSequenceStart
                                : event == VtVBlankComponentAnimator::animSequenceEnd ? &onSequenceEnd
                                                                                      : nullptr;
        // With no callback map for the event, this iterator is only a placeholder; the null test
        // below comes first.
        const auto found = callbacks != nullptr ? callbacks->find (key) : onSequenceEnd.end();

        // A copy: the callback may register or replace sequences.
        if (callbacks != nullptr && found != callbacks->end())
            if (auto callback = found->second)
                callback();

        // Leaving here also ends the iteration over a map the callback may have changed.
        return;
    }
}

} // namespace juce
