/*
 * Walks a serialized ValueTree without building anything, and lets JUCE parse it only when the
 * whole walk succeeds. Scanner keeps one cursor and the number of bytes left. tree calls value for
 * its properties and itself for its children, and value calls itself for array elements. The first
 * failure returns false through all callers and leaves the cursor where it stopped, so a Scanner
 * serves one walk only.
 */
#include "plugin/core/ValueTreeBlobCheck.h"

namespace
{
// Mirrors what ValueTree::readFromStream and var::readFromStream consume.
class Scanner
{
public:
    Scanner (const juce::uint8* d, size_t n, int depthLimit) : p (d), remaining (n), maxDepth (depthLimit) {}

    // The order follows the format: type name, property count, name and value pairs, child count,
    // children. The smallest tree that passes is four bytes, such as 41 00 00 00: the name "A"
    // with its terminator, then two zero counts. A depth equal to maxDepth still passes.
    bool tree (int depth)
    {
        if (depth > maxDepth || ! string (true))
            return false;

        int numProps = 0;
        if (! count (numProps))
            return false;

        for (int i = 0; i < numProps; ++i)
            if (! string (true) || ! value (depth + 1))
                return false;

        int numChildren = 0;
        if (! count (numChildren))
            return false;

        for (int i = 0; i < numChildren; ++i)
            if (! tree (depth + 1))
                return false;

        return true;
    }

private:
    bool take (size_t n)
    {
        // Comparing before subtracting keeps the unsigned remaining from wrapping round to a huge
        // value.
        if (n > remaining)
            return false;
        p += n;
        remaining -= n;
        return true;
    }

    // A zero-terminated string that ends inside the data.
    bool string (bool mustBeNonEmpty)
    {
        const auto* end = static_cast<const juce::uint8*> (std::memchr (p, 0, remaining));
        if (end == nullptr || (mustBeNonEmpty && end == p))
            return false;
        return take ((size_t) (end - p) + 1);
    }

    bool compressedInt (int& out)
    {
        if (remaining < 1)
            return false;

        const auto sizeByte = *p;
        take (1);
        out = 0;

        if (sizeByte == 0)
            return true;

        // The low seven bits give the number of bytes that follow, lowest first, and the top bit
        // gives the sign: 02 2C 01 is 300 and 82 2C 01 is -300.
        const auto numBytes = (size_t) (sizeByte & 0x7f);
        if (numBytes > 4 || numBytes > remaining)
            return false;

        juce::uint32 v = 0;
        for (size_t i = 0; i < numBytes; ++i)
            v |= (juce::uint32) p[i] << (8 * i);
        take (numBytes);

        // Refused before the cast, so neither the cast nor the negation can overflow.
        if (v > (juce::uint32) std::numeric_limits<int>::max())
            return false;

        out = (sizeByte & 0x80) != 0 ? -(int) v : (int) v;
        return true;
    }

    // A count of items that each take at least one byte.
    bool count (int& n)
    {
        return compressedInt (n) && n >= 0 && (size_t) n <= remaining;
    }

    bool value (int depth)
    {
        // Arrays and trees share one depth limit, so nesting arrays inside a property cannot get
        // round it.
        if (depth > maxDepth)
            return false;

        int numBytes = 0;
        if (! compressedInt (numBytes) || numBytes < 0)
            return false;

        if (numBytes == 0)
            return true; // a void var

        if ((size_t) numBytes > remaining)
            return false;

        const auto marker = *p;
        take (1);
        // numBytes includes the marker and is at least 1 here, so this cannot wrap.
        const auto payload = (size_t) numBytes - 1;

        // Numbers take their own width and arrays are followed element by element, whatever
        // numBytes says. Strings, binary data and unknown markers are skipped by payload.
        switch (marker)
        {
            case 1: return take (4); // int
            case 2:
            case 3: return true;           // bool
            case 4: return take (8);       // double
            case 6: return take (8);       // int64
            case 5:                        // string
            case 8: return take (payload); // binary
            case 7:                        // array: elements follow one by one
            {
                int numElements = 0;
                if (! count (numElements))
                    return false;

                for (int i = 0; i < numElements; ++i)
                    if (! value (depth + 1))
                        return false;

                return true;
            }
            default: return take (payload);
        }
    }

    const juce::uint8* p;
    size_t remaining;
    const int maxDepth;
};
} // namespace

bool ValueTreeBlobCheck::isWellFormed (const void* data, size_t size, Limits limits)
{
    if (data == nullptr || size == 0 || size > limits.maxBytes)
        return false;

    return Scanner (static_cast<const juce::uint8*> (data), size, limits.maxDepth).tree (0);
}

juce::ValueTree ValueTreeBlobCheck::read (const void* data, size_t size, Limits limits)
{
    if (! isWellFormed (data, size, limits))
        return {};

    // The false makes the stream read the caller's memory without a copy, which is enough because
    // the stream ends with this call.
    juce::MemoryInputStream in (data, size, false);
    return juce::ValueTree::readFromStream (in);
}
