#include "support/AllocationCounter.h"
#include <JuceHeader.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <thread>

// The counter is what "allocates nothing" rests on: it must see each way the
// code under test can allocate, and only on the counting thread.
namespace
{
// Keeps the compiler from dropping an allocation whose result is unused.
template <typename T>
T* escape (T* p)
{
    asm volatile(""
                 :
                 : "g"(p)
                 : "memory");
    return p;
}
}

TEST (AllocationCounter, SeesOperatorNewAndTheMallocFamily)
{
    struct Case
    {
        const char* what;
        std::function<void()> allocateAndFree;
        bool viaMalloc;
    };
    const Case cases[] {
        { "operator new", [] { delete escape (new int (1)); }, false },
        { "operator new[]", [] { delete[] escape (new char[64]); }, false },
        { "malloc", [] { std::free (escape (std::malloc (32))); }, true },
        { "calloc", [] { std::free (escape (std::calloc (4, 8))); }, true },
        { "realloc", [] { std::free (escape (std::realloc (nullptr, 48))); }, true },
        { "juce::HeapBlock", [] { juce::HeapBlock<float> b (256); escape (b.get()); }, true },
        { "juce::Array growth", [] { juce::Array<int> a; a.add (1); escape (a.data()); }, true },
        { "juce::AudioBuffer", [] { juce::AudioBuffer<float> b (2, 64); escape (b.getWritePointer (0)); }, true },
    };

    for (auto& c : cases)
    {
        if (! (c.viaMalloc ? ScopedAllocationCounter::countsMalloc() : ScopedAllocationCounter::countsNew()))
            continue;

        ScopedAllocationCounter counter;
        c.allocateAndFree();
        EXPECT_GE (counter.getCount(), 1u) << c.what;
    }
}

TEST (AllocationCounter, CountsOnlyInsideTheScopeOnThisThread)
{
    if (! ScopedAllocationCounter::countsNew())
        GTEST_SKIP() << "operator new cannot be counted in this build";

    std::size_t counted = 0;
    {
        ScopedAllocationCounter counter;
        auto p = std::make_unique<int> (3);
        std::vector<double> v (10);
        escape (p.get()); // an allocation nothing uses may be left out
        escape (v.data());
        counted = counter.getCount();
    }
    EXPECT_EQ (counted, 2u);

    ScopedAllocationCounter counter;
    std::thread other ([] { auto p = std::make_unique<int> (1); });
    const auto afterThreadStart = counter.getCount();
    other.join();
    EXPECT_EQ (counter.getCount(), afterThreadStart); // the other thread's new is not ours
}
