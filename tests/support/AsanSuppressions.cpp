// Known reports from code we install rather than write, compiled into the
// test binary so that every way of running it (the test command, ctest, the
// binary by hand) applies the same list, and no option names a file by a path
// that the sanitizer's option parser would split at a space.
//
// JUCE 7.0.5's EdgeTable copies a scan line into the spare line after its
// table with memcpy while the two can overlap (a path clipped to a region that
// is itself the intersection of two paths). glibc's x86_64 memcpy is the
// overlap-safe memmove, so the copy is correct; the entry names that one
// function so an overlap anywhere else is still reported.

// gcc says so with a macro, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define KVQ_ASAN_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVQ_ASAN_BUILD 1
#endif
#endif

#if defined(KVQ_ASAN_BUILD)
extern "C" const char* __asan_default_suppressions();

extern "C" const char* __asan_default_suppressions()
{
    return "interceptor_via_fun:juce::EdgeTable::intersectWithEdgeTableLine\n";
}
#endif
