#pragma once

#include <JuceHeader.h>

namespace juce
{

/** What the HID layer needs of a report descriptor: the longest input and output
    report, in bytes with the report id byte included (as the unit's driver on
    other systems reports them), and whether reports carry an id at all. */
struct HidReportDescriptor
{
    int inputReportLength = 0;  // 0 when the device has no input report
    int outputReportLength = 0; // 0 when the device has no output report
    bool numberedReports = false;

    /** Reads a descriptor from untrusted bytes; a truncated item ends the walk.
        Returns false when no report at all was found. */
    bool parse (const uint8* data, size_t size);
};

} // namespace juce
