/*
 * Serialises a ValueTree holding several kinds of value, nested arrays and binary data among them,
 * and feeds the bytes to ValueTreeBlobCheck whole, extended, cut short and under tight limits.
 * Both tests take their input from sample() through blobOf(), so a value added to sample() is
 * covered by both.
 */
#include "plugin/core/ValueTreeBlobCheck.h"
#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock blobOf (const juce::ValueTree& t)
{
    juce::MemoryOutputStream out;
    t.writeToStream (out);
    return out.getMemoryBlock();
}

juce::ValueTree sample()
{
    juce::ValueTree root ("ROOT");
    root.setProperty ("i", 1, nullptr);
    root.setProperty ("d", 2.5, nullptr);
    root.setProperty ("s", "text", nullptr);
    root.setProperty ("b", true, nullptr);
    root.setProperty ("l", (juce::int64) 1 << 40, nullptr);
    root.setProperty ("a", juce::Array<juce::var> { 1.0, juce::Array<juce::var> { "x" } }, nullptr);
    root.setProperty ("m", juce::var (juce::MemoryBlock ("abc", 3)), nullptr);
    juce::ValueTree child ("CHILD");
    child.appendChild (juce::ValueTree ("GRANDCHILD"), nullptr);
    root.appendChild (child, nullptr);
    return root;
}
} // namespace

TEST (StoreBlobCheck, AcceptsEveryValueKindAndTrailingBytes)
{
    auto blob = blobOf (sample());
    EXPECT_TRUE (ValueTreeBlobCheck::isWellFormed (blob.getData(), blob.getSize()));

    // Ten bytes, three zeros and seven letters: reading must end with the root tree and ignore
    // them.
    blob.append ("\0\0\0garbage", 10);
    const auto tree = ValueTreeBlobCheck::read (blob.getData(), blob.getSize());
    EXPECT_TRUE (tree.isEquivalentTo (sample()));
}

TEST (StoreBlobCheck, RejectsEveryTruncationAndTheLimits)
{
    const auto blob = blobOf (sample());
    // Starts at the empty blob and ends one byte short of the full size.
    for (size_t n = 0; n < blob.getSize(); ++n)
        EXPECT_FALSE (ValueTreeBlobCheck::isWellFormed (blob.getData(), n)) << n;

    // ROOT, CHILD and GRANDCHILD nest three deep, which a depth limit of 1 refuses.
    EXPECT_FALSE (ValueTreeBlobCheck::isWellFormed (blob.getData(), blob.getSize(), { 1, 1 << 20 })) << "depth";
    EXPECT_FALSE (ValueTreeBlobCheck::isWellFormed (blob.getData(), blob.getSize(), { 32, 10 })) << "size cap";
    EXPECT_FALSE (ValueTreeBlobCheck::read (blob.getData(), 5).isValid());
}
