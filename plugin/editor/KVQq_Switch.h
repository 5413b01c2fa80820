#pragma once

#include "plugin/editor/KVQq_PositionSwitch.h"

/** A frequency switch of the unit: its choice parameter is the position index.
    Every selection is written, also one that leaves the position unchanged (a
    step against an end writes the end again). */
class KVQq_Switch : public KVQq_PositionSwitch
{
public:
    using KVQq_PositionSwitch::KVQq_PositionSwitch;

protected:
    void writePosition() override;
    int positionFromStore() const override;
};
