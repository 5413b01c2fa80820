#pragma once

namespace juce
{

/** Marks a store listener as the unit's side of a value.

    Code that mirrors or records changes (the stereo linker, for one) checks a
    change's source with dynamic_cast<const HwParameter*> to leave alone what
    came from the hardware. It holds nothing; it only has to be polymorphic.
*/
class HwParameter
{
public:
    virtual ~HwParameter() = default;
};

} // namespace juce
