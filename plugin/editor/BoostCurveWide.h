#pragma once

#include "plugin/editor/KVQqPictogram.h"

class KVQq_Encoder;

/** Sets HI BOOST CURVE to its maximum: the low, broad peak. */
class BoostCurveWide : public KVQqPictogram
{
public:
    explicit BoostCurveWide (KVQq_Encoder& e) : encoder (e) {}
    void renderImage() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    KVQq_Encoder& encoder;
};
