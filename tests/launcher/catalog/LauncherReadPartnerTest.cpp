#include "launcher/catalog/LauncherReadPartner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace tarvello;

namespace {

// Two callers at once, many times over: each part of each read runs once, whoever takes it.
TEST(LauncherReadPartnerTest, EveryPartRunsOnceWhenCallersMeetAtThePartner) {
    LauncherReadPartner partner;
    const auto readMany = [&](std::vector<std::atomic<int>>& runs) {
        for (int read = 0; read < 200; ++read) {
            partner.readInParts(8, [&](std::size_t part) { ++runs[read * 8 + part]; });
        }
    };
    std::vector<std::atomic<int>> first(1600);
    std::vector<std::atomic<int>> second(1600);
    std::thread other([&] { readMany(second); });
    readMany(first);
    other.join();
    for (const auto* runs : {&first, &second}) {
        for (const auto& count : *runs) {
            ASSERT_EQ(count.load(), 1);
        }
    }
}

// A part that throws ends the read with its error once no part is running, and the partner
// serves the next read.
TEST(LauncherReadPartnerTest, APartsErrorReachesTheCallerAndThePartnerReadsOn) {
    LauncherReadPartner partner;
    std::atomic<int> running{0};
    EXPECT_THROW(partner.readInParts(64,
                                     [&](std::size_t part) {
                                         ++running;
                                         if (part == 3) {
                                             --running;
                                             throw std::runtime_error("unreadable");
                                         }
                                         std::this_thread::yield();
                                         --running;
                                     }),
                 std::runtime_error);
    EXPECT_EQ(running.load(), 0);
    std::atomic<int> parts{0};
    partner.readInParts(16, [&](std::size_t) { ++parts; });
    EXPECT_EQ(parts.load(), 16);
}

} // namespace
