#include "support/SanitizerReport.h"

#include <gtest/gtest.h>

#include <link.h>

#include <cstdint>
#include <filesystem>
#include <sstream>

namespace {

using tarvello::testing::withNamedFrames;
using tarvello::testing::withUnnamedFrames;

extern "C" __attribute__((noinline)) int aFunctionOfThisTestProgram() {
    return 7;
}

// How far the program was moved from the addresses it was linked at (none when it loads at a
// fixed address): the sanitizers print an address less this beside the module.
std::uintptr_t programLoadBias() {
    std::uintptr_t bias = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            *static_cast<std::uintptr_t*>(found) = info->dlpi_addr;
            return 1; // the first is the program itself
        },
        &bias);
    return bias;
}

// A report as a child writes it without names: the frame is named afterwards, other lines stay.
TEST(SanitizerReportTest, AnUnnamedFrameIsNamedAndOtherLinesStay) {
    auto offset = reinterpret_cast<std::uintptr_t>(&aFunctionOfThisTestProgram) - programLoadBias();
    std::ostringstream report;
    report << "==1==ERROR: AddressSanitizer: heap-use-after-free\n"
           << "    #0 0x1234  (" << std::filesystem::canonical("/proc/self/exe").string() << "+0x"
           << std::hex << offset << ")\n"
           << "    #1 0x5678  (/no/such/module+0x10)\n";
    auto named = withNamedFrames(report.str());
    EXPECT_NE(named.find("==1==ERROR: AddressSanitizer: heap-use-after-free\n"), std::string::npos);
    EXPECT_NE(named.find("aFunctionOfThisTestProgram at "), std::string::npos) << named;
    EXPECT_NE(named.find("SanitizerReportTest.cpp"), std::string::npos) << named;
    EXPECT_NE(named.find("(/no/such/module+0x10)\n"), std::string::npos) << named;
}

TEST(SanitizerReportTest, UnnamedFramesAreAddedToTheOptionsGiven) {
    EXPECT_EQ(withUnnamedFrames(""), "symbolize=0");
    EXPECT_EQ(withUnnamedFrames("detect_leaks=1"), "detect_leaks=1:symbolize=0");
}

} // namespace
