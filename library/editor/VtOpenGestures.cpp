/*
 * Counts the gestures opened per parameter index and forwards each begin and end to the store, so
 * that whatever is still open can be closed in one call. An end without a matching begin is
 * dropped.
 */
#include "library/editor/VtOpenGestures.h"

#include <algorithm>

namespace juce
{

void VtOpenGestures::begin (int index)
{
    if (store == nullptr)
        return;

    auto entry = std::find_if (open.begin(), open.end(), [index] (auto& e) { return e.first == index; });
    if (entry == open.end())
        open.emplace_back (index, 1);
    else
        ++entry->second;

    store->beginGesture (source, index);
}

void VtOpenGestures::end (int index)
{
    auto entry = std::find_if (open.begin(), open.end(), [index] (auto& e) { return e.first == index; });
    if (entry == open.end())
        return;

    // The count goes down even when the store is null, which lets the loop in endAll() finish.
    if (--entry->second == 0)
        open.erase (entry);

    if (store != nullptr)
        store->endGesture (source, index);
}

void VtOpenGestures::write (const std::vector<Write>& writes)
{
    if (store == nullptr)
        return;

    // All gestures open before the first value changes and close in reverse after the last, so the
    // writes form one group.
    for (auto& w : writes)
        begin (w.index);
    for (auto& w : writes)
        store->setAutomatableValue (source, w.index, w.value);
    for (auto w = writes.rbegin(); w != writes.rend(); ++w)
        end (w->index);
}

void VtOpenGestures::endAll()
{
    while (! open.empty())
        end (open.front().first);
}

int VtOpenGestures::openCount (int index) const noexcept
{
    auto entry = std::find_if (open.begin(), open.end(), [index] (auto& e) { return e.first == index; });
    return entry == open.end() ? 0 : entry->second;
}

} // namespace juce
