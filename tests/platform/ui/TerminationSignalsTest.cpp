#include "platform/ui/TerminationSignals.h"

#include "platform/ui/OffscreenApplication.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace tarvello::platform {
namespace {

// What the main thread does once the signal came.
[[noreturn]] void blockInARead() {
    int never[2];
    if (pipe(never) == 0) {
        char byte;
        [[maybe_unused]] auto readBytes = ::read(never[0], &byte, 1);
    }
    std::abort();
}

// The standard error a pipe that nobody reads, full: every write to it would wait for ever.
void fillTheStandardError() {
    int full[2];
    if (pipe(full) != 0) {
        std::abort();
    }
    fcntl(full[1], F_SETFL, O_NONBLOCK);
    const char block[4096] = {};
    while (::write(full[1], block, sizeof block) > 0) {
    }
    fcntl(full[1], F_SETFL, 0);
    dup2(full[1], STDERR_FILENO);
}

[[noreturn]] void computeForEver() {
    std::atomic<unsigned long> sum = 0;
    for (;;) {
        sum.fetch_add(1, std::memory_order_relaxed);
    }
}

// Each case in a child of its own, which the signal is meant to end: a main thread that never
// comes back to its event loop still ends, with the last words said where they can be, and one
// that comes back ends the orderly way, leaving the deadline unused.
TEST(TerminationSignalsTest, ASignalEndsTheProgramWhateverTheMainThreadDoes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void()> lastWords;
        std::function<void()> mainThread;
        int status;
        const char* said;
        std::function<void()> before = [] {};
    };
    const auto writeSettings = [] { std::fputs("settings written\n", stderr); };
    const auto runTheEventLoop = [] { std::_Exit(QApplication::exec() == 0 ? 3 : 4); };
    for (const auto& each : {
             Case{"blocked in a read", writeSettings, blockInARead, 0,
                  "did not end in time(.|\n)*settings written"},
             Case{"computing", writeSettings, computeForEver, 0, "settings written"},
             Case{"last words that never end", blockInARead, blockInARead, 0,
                  "ends without its last writes"},
             Case{"answering", writeSettings, runTheEventLoop, 3, ""},
             Case{"telling a standard error nobody reads", writeSettings, blockInARead, 0, "",
                  fillTheStandardError},
         }) {
        SCOPED_TRACE(each.name);
        EXPECT_EXIT(
            {
                // A deadline that never came fails the case rather than hanging the run.
                alarm(60);
                auto& application = ensureApplication();
                each.before();
                quitOnTerminationSignals(application, {.lastWords = each.lastWords});
                std::raise(SIGTERM);
                each.mainThread();
            },
            ::testing::ExitedWithCode(each.status), each.said);
    }
}

} // namespace
} // namespace tarvello::platform
