/*
 * Walks a HID report descriptor item by item and works out the longest input and output report.
 * Global items update a running state, which each input or output main item reads to add its bits
 * to the total of the current report id. Once the walk ends, the largest total in each direction
 * becomes a byte length. Other items are stepped over.
 */
#include "library/hid/platform/HidReportDescriptor.h"

#include <map>
#include <vector>

namespace juce
{

bool HidReportDescriptor::parse (const uint8* data, size_t size)
{
    *this = {};

    struct Globals
    {
        int64 reportSize = 0;
        int64 reportCount = 0;
        int reportId = 0;
    };

    // A descriptor bigger than this is no HID device's; it also bounds the sums below.
    constexpr size_t maxSize = 65536;
    constexpr int64 maxReportBits = 8 * 65536;

    Globals globals;
    std::vector<Globals> stack;
    std::map<int, int64> inputBits, outputBits;

    // Clamped before the walk, so the index sums below cannot wrap.
    size = jmin (size, maxSize);
    size_t i = 0;

    while (i < size)
    {
        const auto prefix = data[i];

        if (prefix == 0xfe) // long item: prefix, data size, tag, data
        {
            if (i + 1 >= size)
                break;

            // Three header bytes plus the payload; landing past the end just ends the loop.
            i += 3 + (size_t) data[i + 1];
            continue;
        }

        // The two low bits code the payload size, with 3 meaning four bytes. For example, 0x75
        // 0x08 has one data byte, type 1 and tag 7, so reportSize becomes 8.
        const size_t dataSize = (prefix & 3) == 3 ? 4 : (size_t) (prefix & 3);

        if (i + 1 + dataSize > size)
            break;

        uint32 value = 0;
        for (size_t b = 0; b < dataSize; ++b)
            value |= (uint32) data[i + 1 + b] << (8 * b);

        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;

        if (type == 0) // main
        {
            // Each factor is bounded first, so the product cannot overflow.
            const auto bits = jmin (maxReportBits, jmin (maxReportBits, globals.reportSize) * jmin (maxReportBits, globals.reportCount));

            if (tag == 0x8)
                inputBits[globals.reportId] = jmin (maxReportBits, inputBits[globals.reportId] + bits);
            else if (tag == 0x9)
                outputBits[globals.reportId] = jmin (maxReportBits, outputBits[globals.reportId] + bits);
        }
        else if (type == 1) // global
        {
            switch (tag)
            {
                case 0x7: globals.reportSize = value; break;
                case 0x8:
                    globals.reportId = (int) (value & 0xff);
                    numberedReports = true;
                    break;
                case 0x9: globals.reportCount = value; break;
                case 0xa:
                    // The depth limit keeps a run of push items from growing the stack without
                    // bound.
                    if (stack.size() < 64) stack.push_back (globals);
                    break;
                case 0xb:
                    if (! stack.empty())
                    {
                        globals = stack.back();
                        stack.pop_back();
                    }
                    break;
                default: break;
            }
        }

        i += 1 + dataSize;
    }

    auto longest = [] (const std::map<int, int64>& bits) {
        int64 most = 0;
        for (const auto& entry : bits)
            most = jmax (most, entry.second);

        // Rounds up to whole bytes and adds the id byte: 12 bits give 2 + 1 = 3.
        return most > 0 ? (int) ((most + 7) / 8) + 1 : 0;
    };

    inputReportLength = longest (inputBits);
    outputReportLength = longest (outputBits);
    return inputReportLength > 0 || outputReportLength > 0;
}

} // namespace juce
