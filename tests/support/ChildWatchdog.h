#pragma once

#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// Runs the current test again in a child process (this binary, filtered to the
// test, with KVQ_WATCHED_CHILD set), so that a hang is caught here instead of
// hanging the test run: the child is killed once it has run `limitSeconds`,
// a bound far past any run that does not hang. Returns what went wrong, or "".
// A test body calls it first: `if (! isWatchedChild()) { EXPECT_EQ (runWatched (60), ""); return; }`.
inline bool isWatchedChild() { return std::getenv ("KVQ_WATCHED_CHILD") != nullptr; }

inline std::string runWatched (int limitSeconds)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string ("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    std::string exe (4096, '\0');
    const auto length = readlink ("/proc/self/exe", exe.data(), exe.size() - 1);
    if (length <= 0)
        return "no path to this binary";
    exe.resize ((size_t) length);

    setenv ("KVQ_WATCHED_CHILD", "1", 1);
    char* argv[] { exe.data(), const_cast<char*> (filter.c_str()), nullptr };
    pid_t child = 0;
    const int spawned = posix_spawn (&child, exe.c_str(), nullptr, nullptr, argv, environ);
    unsetenv ("KVQ_WATCHED_CHILD");
    if (spawned != 0)
        return "could not start the child: " + std::to_string (spawned);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (limitSeconds);
    int status = 0;
    while (waitpid (child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill (child, SIGKILL);
            waitpid (child, &status, 0);
            return "the child did not finish within " + std::to_string (limitSeconds) + " s: a call never returned";
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    if (WIFSIGNALED (status))
        return "the child died of signal " + std::to_string (WTERMSIG (status));
    if (WEXITSTATUS (status) != 0)
        return "the child's test failed (exit " + std::to_string (WEXITSTATUS (status)) + "; its output is above)";
    return {};
}
