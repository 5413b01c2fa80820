#pragma once

#include "library/widgets/MenuBarShapeButton.h"

namespace juce
{

/** The unit button: steady in the accent colour while this instance has a
    unit, blinking between normal and accent every 500 ms while units are
    listed but none is this instance's, steady normal when none is listed. */
class MenuBarUsbButton : public MenuBarShapeButton,
                         private Timer
{
public:
    static constexpr int blinkPeriodMs = 500;

    MenuBarUsbButton();
    ~MenuBarUsbButton() override;

    void setColours (const MenuColourScheme&) override;
    void setConnected (bool);
    void setUnitsAvailable (int count);

    bool isBlinking() const noexcept { return isTimerRunning(); }
    /** One blink step, as the timer makes it (tests step it by hand). */
    void blink() { timerCallback(); }

private:
    void update();
    void timerCallback() override;

    bool connected = false, unitsAvailable = false, blinkPhase = false;
    Colour idleColour, activeColour;
};

} // namespace juce
