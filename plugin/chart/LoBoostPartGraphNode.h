/*
 * Connects the LO BOOST band, with its colour, to the handle that drags it; the handle is made
 * after the base class is ready.
 */
#pragma once

#include "plugin/chart/PassivePartGraphNode.h"
#include "plugin/chart/PassiveLoBoostFilterHandle.h"

/** The curve and handle of LO BOOST. */
class LoBoostPartGraphNode : public PassivePartGraphNode
{
public:
    explicit LoBoostPartGraphNode (KVQqParamsManager& s) : PassivePartGraphNode (s, loBoost, BandColours::loBoost())
    {
        createHandle();
    }

    void createHandle() override { handle = std::make_unique<PassiveLoBoostFilterHandle> (store, anchor); }
};
