#include "plugin/editor/KVQq_Switch.h"

#include <cmath>

void KVQq_Switch::writePosition()
{
    if (manager != nullptr)
        writeAsOneEdit ({ { parameterIndex, (float) getPosition() } });
}

int KVQq_Switch::positionFromStore() const
{
    const float v = storeValue (parameterIndex);
    // Out-of-range values land on an end; a non-finite one moves nothing.
    if (! std::isfinite (v))
        return -1;
    return juce::jlimit (0, getNumPositions() - 1, (int) v);
}
