#pragma once

#include "library/hid/platform/HidPlatform.h"

// Remembers how a platform request completed, for tests that drive a platform
// handle by hand as the I/O thread would.
struct HidIoRecorder
{
    int count = 0;
    juce::HidIoStatus status = juce::HidIoStatus::error;
    int bytes = -1;

    static void complete (juce::HidIoRequest& r, juce::HidIoStatus s, int n)
    {
        auto& self = *static_cast<HidIoRecorder*> (r.context);
        ++self.count;
        self.status = s;
        self.bytes = n;
    }
};
