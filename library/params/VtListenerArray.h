#pragma once

#include <JuceHeader.h>
#include <vector>

namespace juce
{

/** An ordered listener list that may be changed while it is being walked.

    A walk visits listeners in registration order and re-reads the size after
    every call: a listener added during a walk is visited by it, a listener
    removed during a walk is not visited any more, and removing the listener
    being called (or one before it) does not make the walk skip the next one.
    Walks may nest (a listener that changes a value notifies again).
    Not thread-safe: one thread at a time.
*/
template <typename ListenerType>
class VtListenerArray
{
public:
    VtListenerArray() = default;

    ~VtListenerArray()
    {
        for (auto* w = activeWalks; w != nullptr; w = w->next)
            w->listGone = true;
    }

    /** Adds a listener once; false when it is already in the list. A null
        listener is a caller's mistake: refused, and asserted in debug builds. */
    bool add (ListenerType* l)
    {
        jassert (l != nullptr);
        if (l == nullptr || contains (l))
            return false;

        listeners.push_back (l);
        return true;
    }

    void remove (ListenerType* l)
    {
        for (size_t i = 0; i < listeners.size(); ++i)
        {
            if (listeners[i] != l)
                continue;

            listeners.erase (listeners.begin() + (std::ptrdiff_t) i);

            for (auto* w = activeWalks; w != nullptr; w = w->next)
                if ((std::ptrdiff_t) i <= w->position)
                    --w->position;

            return; // never holds duplicates
        }
    }

    bool contains (ListenerType* l) const noexcept
    {
        return std::find (listeners.begin(), listeners.end(), l) != listeners.end();
    }

    int size() const noexcept { return (int) listeners.size(); }
    ListenerType* operator[] (int i) const { return isPositiveAndBelow (i, size()) ? listeners[(size_t) i] : nullptr; }

    /** Calls fn (listener) for each listener, see the class notes. */
    template <typename Fn>
    void call (Fn&& fn)
    {
        Walk walk;
        walk.next = activeWalks;
        activeWalks = &walk;

        for (walk.position = 0; walk.position < (std::ptrdiff_t) listeners.size(); ++walk.position)
        {
            fn (listeners[(size_t) walk.position]);

            if (walk.listGone)
                return; // the list died inside the call: touch nothing of it
        }

        activeWalks = walk.next;
    }

private:
    struct Walk
    {
        std::ptrdiff_t position = 0;
        bool listGone = false;
        Walk* next = nullptr;
    };

    std::vector<ListenerType*> listeners;
    Walk* activeWalks = nullptr;

    JUCE_DECLARE_NON_COPYABLE (VtListenerArray)
};

} // namespace juce
