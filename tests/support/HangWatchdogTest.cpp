/*
 * Checks the hang watch from the outside by running this binary again, filtered to the same test.
 * An environment flag picks the role: the child parks two threads for ever, while the parent waits
 * for the child's watch to end it. The parent then looks in the captured output for the hang
 * report, both waiting functions and the failure line.
 */
#include "support/HangWatchdog.h"
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// The watch seen from outside: this binary run again on a test that hangs
// (this one, as the child), with a bound of one second. Named functions, so
// that each thread's stack shows where it waits.
extern "C" void kvqHangingTestWaitsForever();
extern "C" void kvqHangingTestsOtherThreadWaitsForever();

// C linkage keeps the name unmangled and noinline keeps a frame of its own, so the backtrace holds
// the exact text the test searches for.
extern "C" __attribute__ ((noinline)) void kvqHangingTestWaitsForever()
{
    // pause() returns once a signal handler has run, so a single call would not wait for ever.
    for (;;)
        pause();
}

extern "C" __attribute__ ((noinline)) void kvqHangingTestsOtherThreadWaitsForever()
{
    for (;;)
        pause();
}

namespace
{
constexpr const char* childFlag = "KVQ_HANGING_CHILD";

struct ChildRun
{
    // The raw waitpid status, to be read with the W... macros and only meaningful when finished is
    // true.
    int status = 0;
    bool finished = false;
    std::string output;
};

// Runs the current test in a child with the given bound; the child is killed
// if it outlives two minutes (its gdb alone is given one), so that this test
// cannot hang itself.
ChildRun runHangingChild (const char* boundSeconds)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto filter = std::string ("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    std::string exe (4096, '\0');
    // readlink adds no terminator and returns the length, to which the string is cut. A failure
    // (-1) becomes an empty path, which cannot be started, so the run comes back unfinished.
    exe.resize ((size_t) std::max<ssize_t> (0, readlink ("/proc/self/exe", exe.data(), exe.size() - 1)));
    char logName[] = "/tmp/kvq-hang-XXXXXX";
    const int log = mkstemp (logName);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Both streams share one file, which needs no reader while the child runs; a pipe left unread
    // could fill up and block it.
    posix_spawn_file_actions_adddup2 (&actions, log, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, log, STDERR_FILENO);
    setenv (childFlag, "1", 1);
    setenv ("KVQ_TEST_HANG_SECONDS", boundSeconds, 1);
    char* argv[] { exe.data(), const_cast<char*> (filter.c_str()), nullptr };
    pid_t child = 0;
    const auto spawned = posix_spawn (&child, exe.c_str(), &actions, nullptr, argv, environ);
    // The child has its copy of the environment by now. Left set, the flag would make a later run
    // in this process take the child's branch.
    unsetenv (childFlag);
    unsetenv ("KVQ_TEST_HANG_SECONDS");
    posix_spawn_file_actions_destroy (&actions);

    ChildRun run;
    if (spawned == 0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (2);
        // waitpid returns 0 while the child still runs. It is asked before the clock, so a child
        // that ends right at the deadline still counts as finished.
        while (! (run.finished = waitpid (child, &run.status, WNOHANG) != 0) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        if (! run.finished)
        {
            kill (child, SIGKILL);
            // Collects the killed child so that no zombie stays behind; finished remains false.
            waitpid (child, nullptr, 0);
        }
    }

    close (log);
    // Opening by name starts at the beginning, whereas the inherited descriptor shares its offset
    // with the child's writes.
    std::ifstream in (logName);
    run.output.assign (std::istreambuf_iterator<char> (in), {});
    unlink (logName);
    return run;
}
} // namespace

TEST (HangWatchdog, AHungTestPrintsTheStackOfEveryThreadAndFails)
{
    if (std::getenv (childFlag) != nullptr)
    {
        std::thread other (kvqHangingTestsOtherThreadWaitsForever);
        // Nothing joins this thread: the watch ends the process with _Exit while both threads
        // still wait.
        other.detach();
        kvqHangingTestWaitsForever();
    }

    const auto run = runHangingChild ("1");
    ASSERT_TRUE (run.finished) << "the hung child was still running after two minutes:\n"
                               << run.output;
    // Requiring a normal exit rules out a crash, which would also end the child but by a signal.
    EXPECT_TRUE (WIFEXITED (run.status) && WEXITSTATUS (run.status) != 0) << "status " << run.status << ":\n"
                                                                          << run.output;
    for (auto* expected : { "[ HANG     ] HangWatchdog.AHungTestPrintsTheStackOfEveryThreadAndFails has run for more than 1 s",
                            "kvqHangingTestWaitsForever", "kvqHangingTestsOtherThreadWaitsForever",
                            "[  FAILED  ] HangWatchdog.AHungTestPrintsTheStackOfEveryThreadAndFails (hung)" })
        EXPECT_NE (run.output.find (expected), std::string::npos) << "no \"" << expected << "\" in the child's output:\n"
                                                                  << run.output;
}
