#pragma once

#include <atomic>
#include <thread>

namespace juce
{

/** A one-byte spin flag, held only while one value is copied or swapped. */
class VtSpinFlag
{
public:
    void lock() const noexcept
    {
        while (flag.exchange (true, std::memory_order_acquire))
            std::this_thread::yield();
    }

    void unlock() const noexcept { flag.store (false, std::memory_order_release); }

    struct Scoped
    {
        explicit Scoped (const VtSpinFlag& f) noexcept : owner (f) { owner.lock(); }
        ~Scoped() { owner.unlock(); }
        const VtSpinFlag& owner;
    };

private:
    mutable std::atomic<bool> flag { false };
};

} // namespace juce
