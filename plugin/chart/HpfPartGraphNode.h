/*
 * Joins the HPF band to its handle, created in the constructor body once the base class has its
 * store and anchor.
 */
#pragma once

#include "plugin/chart/DigitalPartGraphNode.h"
#include "plugin/chart/HpfFilterHandle.h"

/** The curve and handle of the HPF. */
class HpfPartGraphNode : public DigitalPartGraphNode
{
public:
    explicit HpfPartGraphNode (KVQqParamsManager& s) : DigitalPartGraphNode (s, hpf, BandColours::hpf())
    {
        createHandle();
    }

    void createHandle() override { handle = std::make_unique<HpfFilterHandle> (store, anchor); }
};
