#include "support/HangWatchdog.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kvqtest
{
namespace
{
// Every thread's stack, from gdb attached to this process, on stderr.
void printEveryThreadsStack()
{
    // Where only ancestors may trace a process (Yama), let gdb, a child, trace this one.
    prctl (PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);

    const auto pid = std::to_string (getpid());
    const char* argv[] { "gdb", "-nx", "-batch", "-p", pid.c_str(), "-ex", "set pagination off", "-ex", "thread apply all bt", nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t gdb = 0;
    const auto spawned = posix_spawnp (&gdb, "gdb", &actions, nullptr, const_cast<char**> (argv), environ);
    posix_spawn_file_actions_destroy (&actions);

    if (spawned != 0)
    {
        std::fprintf (stderr, "[ HANG     ] no stacks: gdb could not be started (%d)\n", spawned);
        return;
    }

    // gdb itself is given a minute.
    for (int waited = 0; waitpid (gdb, nullptr, WNOHANG) == 0; ++waited)
    {
        if (waited == 600)
        {
            kill (gdb, SIGKILL);
            waitpid (gdb, nullptr, 0);
            std::fprintf (stderr, "[ HANG     ] gdb did not finish within a minute\n");
            return;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
}

class Watch : public ::testing::EmptyTestEventListener
{
public:
    // A bound shorter than the default is meant for tests (the watch's own
    // self-test runs its child with one second); the start-up before the first
    // test, which a loaded machine can stretch past a second, keeps the default.
    explicit Watch (int limitSeconds)
        : limit (limitSeconds), deadline (Clock::now() + std::max (limit, std::chrono::seconds (defaultHangSeconds())))
    {
        thread = std::thread ([this] { run(); });
    }

    ~Watch() override
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }

    void OnTestStart (const ::testing::TestInfo& info) override
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            current = std::string (info.test_suite_name()) + "." + info.name();
            deadline = Clock::now() + limit;
        }
        changed.notify_all();
    }

    // The shutdown after the last test is watched too.
    void OnTestProgramEnd (const ::testing::UnitTest&) override
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            current = "the shutdown after the last test";
            deadline = Clock::now() + limit;
        }
        changed.notify_all();
    }

private:
    using Clock = std::chrono::steady_clock;

    void run()
    {
        std::unique_lock<std::mutex> held (lock);

        while (! stopping)
        {
            if (changed.wait_until (held, deadline) != std::cv_status::timeout || stopping || Clock::now() < deadline)
                continue;

            const auto hung = current;
            held.unlock();
            std::fprintf (stderr, "\n[ HANG     ] %s has run for more than %d s; the stacks of every thread of process %d:\n", hung.c_str(),
                          (int) limit.count(), (int) getpid());
            std::fflush (stderr);
            printEveryThreadsStack();
            std::fprintf (stderr, "[  FAILED  ] %s (hung)\n", hung.c_str());
            std::fflush (stderr);
            std::_Exit (1);
        }
    }

    const std::chrono::seconds limit;
    std::mutex lock;
    std::condition_variable changed;
    std::string current { "(before the first test)" };
    Clock::time_point deadline;
    bool stopping = false;
    std::thread thread;
};
} // namespace

int defaultHangSeconds() { return KVQ_TEST_HANG_BOUND; }

void watchForHangs()
{
    int seconds = defaultHangSeconds();
    if (const auto* given = std::getenv ("KVQ_TEST_HANG_SECONDS"))
        seconds = std::atoi (given);

    if (seconds > 0)
        ::testing::UnitTest::GetInstance()->listeners().Append (new Watch (seconds));
}
} // namespace kvqtest
