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
        asm volatile ("" : : "g" (p) : "memory");
        return p;
    }
}

TEST (AllocationCounter, SeesOperatorNewAndTheMallocFamily)
{
    struct Case { const char* what; std::function<void()> allocateAndFree; bool viaMalloc; };
    const Case cases[] {
        { "operator new", [] { delete escape (new int (1)); }, false },
        { "operator new[]", [] { delete[] escape (new char[64]); }, false },
        { "malloc", [] { std::free (escape (std::malloc (32))); }, true },
        { "calloc", [] { std::free (escape (std::calloc (4, 8))); }, true },
        { "realloc", [] { std::free (escape (std::realloc (nullptr, 48))); }, true },
        { "juce::HeapBlock", [] { juce::HeapBlock<float> b (256); escape (b.get()); }, true },
        { "juce::Array growth", [] { juce::Array<int> a; a.add (1); escape (a.data()); }, true },
        { "juce::AudioBuffer", [] { juce::AudioBuffer<float> b (2, 64); }, true },
    };

    for (auto& c : cases)
    {
        if (c.viaMalloc && ! ScopedAllocationCounter::countsMalloc())
            continue;

        ScopedAllocationCounter counter;
        c.allocateAndFree();
        EXPECT_GE (counter.getCount(), 1u) << c.what;
    }
}

TEST (AllocationCounter, CountsOnlyTheCountingThreadAndOnlyWhileAlive)
{
    ScopedAllocationCounter counter;
    std::thread other ([] { delete escape (new int (2)); std::free (escape (std::malloc (16))); });
    other.join();
    const auto afterOtherThread = counter.getCount();

    {
        ScopedAllocationCounter inner;
        delete escape (new int (3));
        EXPECT_EQ (inner.getCount(), 1u);
    }

    // std::thread itself allocates its state on this thread: compare around it.
    EXPECT_EQ (counter.getCount(), afterOtherThread + 1) << "the inner counter's allocation shows in the outer one";
}
