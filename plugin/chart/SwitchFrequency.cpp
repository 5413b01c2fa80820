/*
 * Rounds a stored position to a switch index before the lookup: 2.6 reads switch 3.
 */
#include "plugin/chart/SwitchFrequency.h"

#include "plugin/core/KVQqParamsManager.h"

float switchFrequency (int automatableIndex, float storedPosition)
{
    return KVQqParamsManager::switchIndexToValue (automatableIndex, juce::roundToInt (storedPosition));
}

bool isSwitchPosition (int automatableIndex)
{
    // The bounds are tested first, so getParameterKind gets no index outside them.
    return automatableIndex >= 0 && automatableIndex < NUM_AUTOMATABLE_PARAMS && KVQqParamsManager::getParameterKind (automatableIndex) == KVQqParamsManager::choiceKind;
}
