#pragma once

// A test that hangs says where: once a test of this process has run longer
// than its bound, every thread's stack is printed (gdb attached to the
// process) and the process fails, well before CTest's own timeout kills it
// without a word. The log of a hang on CI or a new user's machine is then
// enough to find it. The bound is far past any test that does not hang (at
// four busy loops per core the longest take about two minutes, in Release
// and under the sanitizers alike) and leaves gdb time before CTest's timeout.
namespace kvqtest
{
/** The bound of each test of this process, unless KVQ_TEST_HANG_SECONDS
    gives another (0: no watch); the start-up before the first test is never
    given less. The build sets it, with CTest's timeout: 250 s, and more in
    the sanitized trees. */
int defaultHangSeconds();

/** Starts the watch; after InitGoogleTest, before RUN_ALL_TESTS. */
void watchForHangs();
} // namespace kvqtest
