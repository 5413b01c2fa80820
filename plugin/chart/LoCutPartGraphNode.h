/*
 * Passes the LO CUT band and colour to the base class, then creates the handle from the store and
 * anchor kept there.
 */
#pragma once

#include "plugin/chart/PassivePartGraphNode.h"
#include "plugin/chart/PassiveLoCutFilterHandle.h"

/** The curve and handle of LO CUT. */
class LoCutPartGraphNode : public PassivePartGraphNode
{
public:
    explicit LoCutPartGraphNode (KVQqParamsManager& s) : PassivePartGraphNode (s, loCut, BandColours::loCut())
    {
        createHandle();
    }

    void createHandle() override { handle = std::make_unique<PassiveLoCutFilterHandle> (store, anchor); }
};
