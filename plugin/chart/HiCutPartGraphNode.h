/*
 * Gives the HI CUT band its curve colour through the base class, then builds the matching handle
 * on the node's anchor.
 */
#pragma once

#include "plugin/chart/PassivePartGraphNode.h"
#include "plugin/chart/PassiveHiCutFilterHandle.h"

/** The curve and handle of HI CUT. */
class HiCutPartGraphNode : public PassivePartGraphNode
{
public:
    explicit HiCutPartGraphNode (KVQqParamsManager& s) : PassivePartGraphNode (s, hiCut, BandColours::hiCut())
    {
        createHandle();
    }

    void createHandle() override { handle = std::make_unique<PassiveHiCutFilterHandle> (store, anchor); }
};
