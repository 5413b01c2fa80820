#pragma once

#include "plugin/editor/KVQqPictogram.h"

class KVQq_Encoder;

/** Sets HI BOOST CURVE to one end of its range with one click, and shows the
    peak that end gives. */
class BoostCurvePictogram : public KVQqPictogram
{
public:
    enum class End
    {
        minimum,
        maximum
    };

    BoostCurvePictogram (KVQq_Encoder& e, End whichEnd) : encoder (e), end (whichEnd) {}
    void renderImage() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    KVQq_Encoder& encoder;
    const End end;
};

/** The curve's minimum: the tall, slim peak. */
struct BoostCurveNarrow : BoostCurvePictogram
{
    explicit BoostCurveNarrow (KVQq_Encoder& e) : BoostCurvePictogram (e, End::minimum) {}
};

/** The curve's maximum: the low, broad peak. */
struct BoostCurveWide : BoostCurvePictogram
{
    explicit BoostCurveWide (KVQq_Encoder& e) : BoostCurvePictogram (e, End::maximum) {}
};
