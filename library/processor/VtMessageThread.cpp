/*
 * Compares the caller's thread id with the message manager's, without creating a manager.
 */
#include "library/processor/VtMessageThread.h"

namespace juce
{

bool VtMessageThread::isCurrent() noexcept
{
    auto* mm = MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->getCurrentMessageThread() == Thread::getCurrentThreadId();
}

} // namespace juce
