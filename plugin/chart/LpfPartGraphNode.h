/*
 * Pairs the LPF band with its handle, built in the constructor body from the store and anchor of
 * the base class.
 */
#pragma once

#include "plugin/chart/DigitalPartGraphNode.h"
#include "plugin/chart/LpfFilterHandle.h"

/** The curve and handle of the LPF. */
class LpfPartGraphNode : public DigitalPartGraphNode
{
public:
    explicit LpfPartGraphNode (KVQqParamsManager& s) : DigitalPartGraphNode (s, lpf, BandColours::lpf())
    {
        createHandle();
    }

    void createHandle() override { handle = std::make_unique<LpfFilterHandle> (store, anchor); }
};
