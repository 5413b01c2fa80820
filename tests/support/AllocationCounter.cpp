#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KVQ_MALLOC_COUNTER_AVAILABLE 0 // the sanitizers keep their own hold on malloc
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KVQ_MALLOC_COUNTER_AVAILABLE 0
#endif
#endif

#ifndef KVQ_MALLOC_COUNTER_AVAILABLE
#define KVQ_MALLOC_COUNTER_AVAILABLE 1
#endif

// clang links its ThreadSanitizer runtime whole, operator new included: a
// second definition would not link, so that build counts nothing.
#if defined(__clang__) && defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KVQ_NEW_COUNTER_AVAILABLE 0
#endif
#endif

#ifndef KVQ_NEW_COUNTER_AVAILABLE
#define KVQ_NEW_COUNTER_AVAILABLE 1
#endif

// The C library's own entry points, under the names it exports them with too.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);

namespace
{
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

#if KVQ_NEW_COUNTER_AVAILABLE
// Where operator new takes its memory: past the counting malloc when that is
// in place (one operator new counts once), else the malloc the sanitizers
// watch, so that operator delete's free matches it.
void* rawMalloc (std::size_t size)
{
#if KVQ_MALLOC_COUNTER_AVAILABLE
    return __libc_malloc (size);
#else
    return std::malloc (size);
#endif
}

void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;

    if (size == 0)
        size = 1;

    for (;;)
    {
        if (auto* p = rawMalloc (size))
            return p;

        auto handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();

        handler();
    }
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocations;

    auto align = (std::size_t) alignment;
    if (align < sizeof (void*))
        align = sizeof (void*);

    void* p = nullptr;
    if (posix_memalign (&p, align, size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();

    return p;
}
#endif
} // namespace

#if KVQ_MALLOC_COUNTER_AVAILABLE
// Replaces the library's malloc family for everything linked into the tests:
// JUCE's HeapBlock, Array growth and AudioBuffer allocate through these.
extern "C" void* malloc (std::size_t size)
{
    if (counting)
        ++allocations;

    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    if (counting)
        ++allocations;

    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    if (counting)
        ++allocations;

    return __libc_realloc (p, size);
}
#endif

bool ScopedAllocationCounter::countsNew() noexcept
{
    return KVQ_NEW_COUNTER_AVAILABLE != 0;
}

bool ScopedAllocationCounter::countsMalloc() noexcept
{
    return KVQ_MALLOC_COUNTER_AVAILABLE != 0;
}

ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : startCount (allocations), wasCounting (counting)
{
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter() noexcept
{
    counting = wasCounting;
}

std::size_t ScopedAllocationCounter::getCount() const noexcept
{
    return allocations - startCount;
}

//==============================================================================
#if KVQ_NEW_COUNTER_AVAILABLE

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, a);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, a);
    }
    catch (...)
    {
        return nullptr;
    }
}

// Without sized deallocation (clang's default) <new> declares no sized forms,
// but the libraries we link that were built with it call them: they must free
// what this operator new took, not reach the runtime's own delete.
#if ! defined(__cpp_sized_deallocation)
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
void operator delete (void* p, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept;
#endif

void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
#endif
