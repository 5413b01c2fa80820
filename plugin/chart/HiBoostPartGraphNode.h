/*
 * Ties the HI BOOST band to its drag handle, which is built from the store, band id and anchor
 * held by the base class.
 */
#pragma once

#include "plugin/chart/PassivePartGraphNode.h"
#include "plugin/chart/PassiveHiBoostFilterHandle.h"
#include "plugin/shared/UiLook.h"

/** The curve and handle of HI BOOST. */
class HiBoostPartGraphNode : public PassivePartGraphNode
{
public:
    explicit HiBoostPartGraphNode (KVQqParamsManager& s) : PassivePartGraphNode (s, hiBoost, BandColours::hiBoost())
    {
        /* The base part is complete here, so the members the handle needs already exist. */
        createHandle();
    }

    void createHandle() override
    {
        handle = std::make_unique<PassiveHiBoostFilterHandle> (store, bandId, BandColours::hiBoost(), anchor);
    }
};
