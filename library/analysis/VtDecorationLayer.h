#pragma once

#include <JuceHeader.h>

namespace juce
{

/** A decoration drawn beside a component from its parent: a soft elliptical
    halo around the component's area, spread pixels wide. Ignores the mouse. */
class VtDecorationLayer : public Component
{
public:
    VtDecorationLayer();

    /** offset: shift of the halo; spread: its width in pixels; inset: how far it
        reaches inside; enabled: whether it is drawn. */
    void setSettings (int offset, int spread, int inset, bool enabled);
    int getSpread() const noexcept { return spread; }
    bool isEnabled() const noexcept { return enabled; }

    void paint (Graphics&) override;

private:
    int offset = 0, spread = 0, inset = 0;
    bool enabled = false;
};

} // namespace juce
