#pragma once

#include "plugin/chart/GraphNodeWithPath.h"

/** A channel's graph: the total curve over the band nodes below it. */
class GraphMainNode : public GraphNodeWithPath
{
public:
    virtual void setNoBandHovered (bool b) { noBandHovered = b; }
    virtual void setEngaged (bool b) { engaged = b; }

protected:
    juce::Path totalFillPath;
    bool mouseOverEditor = false;
    bool noBandHovered = false;
    bool engaged = false;
    float fillAlpha = 0.0f;
    float lineAlpha = 0.0f;
};
