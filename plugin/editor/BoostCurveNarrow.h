#pragma once

#include "plugin/editor/KVQqPictogram.h"

class KVQq_Encoder;

/** Sets HI BOOST CURVE to its minimum: the tall, slim peak. */
class BoostCurveNarrow : public KVQqPictogram
{
public:
    explicit BoostCurveNarrow (KVQq_Encoder& e) : encoder (e) {}
    void renderImage() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    KVQq_Encoder& encoder;
};
