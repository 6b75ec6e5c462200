#include "platform/linux/LinuxProcesses.h"

#include <unistd.h>

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

std::string statLine(const std::string& name) {
    // pid (comm) state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime
    // stime cutime cstime priority nice num_threads itrealvalue starttime vsize rss ...
    return "812 (" + name +
           ") S 1 812 812 0 -1 4194560 100 0 0 0 250 50 0 0 20 0 7 0 1234 "
           "104857600 2560 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3\n";
}

TEST(LinuxProcesses, StatLines) {
    struct Case {
        std::string text;
        std::optional<LinuxProcessStat> expected;
    };
    std::vector<Case> cases = {
        {statLine("bash"), LinuxProcessStat{"bash", 250, 50, 7, 2560, 1234}},
        {statLine("a) (b"), LinuxProcessStat{"a) (b", 250, 50, 7, 2560, 1234}},
        {statLine(""), LinuxProcessStat{"", 250, 50, 7, 2560, 1234}},
        {"812 (cut) S 1 2 3", std::nullopt},
        {"812 no name S 1 812", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseProcessStat(c.text), c.expected) << c.text;
    }
}

TEST(LinuxProcesses, ThisProcess) {
    LinuxSystemFileReader files;
    auto own = static_cast<std::int32_t>(::getpid());
    auto identifiers = listProcessIdentifiers(files);
    EXPECT_NE(std::find(identifiers.begin(), identifiers.end(), own), identifiers.end());
    auto stat = readProcessStat(files, own);
    ASSERT_TRUE(stat);
    EXPECT_GE(stat->threadCount, 1);
    EXPECT_GT(stat->residentPages, 0);
    EXPECT_TRUE(readExecutablePath(files, own));
    EXPECT_TRUE(readProcessIO(files, own));
}

} // namespace
