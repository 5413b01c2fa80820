// Known reports from code we install rather than write, compiled into the
// test binary so that every way of running it (the test command, ctest, the
// binary by hand) applies the same list.
//
// JUCE 7.0.5's EdgeTable copies a scan line into the spare line after its
// table with memcpy while the two can overlap (a path clipped to a region that
// is itself the intersection of two paths). glibc's x86_64 memcpy is the
// overlap-safe memmove, so the copy is correct; the entry names that one
// function so an overlap anywhere else is still reported.

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_suppressions()
{
    return "interceptor_via_fun:juce::EdgeTable::intersectWithEdgeTableLine\n";
}
#endif
