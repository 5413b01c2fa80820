#pragma once

#include <JuceHeader.h>

namespace juce
{

/** One move of an animation sequence: where the component goes, how opaque it
    ends, how long it takes and how it accelerates (speeds as for
    ComponentAnimator: 0 starts or ends at rest, 1 moves evenly). */
struct AnimationStep
{
    Component* component = nullptr;
    Rectangle<int> finalBounds;
    float finalAlpha = 1.0f;
    int durationMs = 0;
    bool useProxy = false;
    double startSpeed = 0.0;
    double endSpeed = 0.0;
};

} // namespace juce
