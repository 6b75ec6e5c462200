#include "support/SanitizerReport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <filesystem>
#include <sstream>

namespace {

using tarvello::testing::withNamedFrames;
using tarvello::testing::withUnnamedFrames;

extern "C" __attribute__((noinline)) int aFunctionOfThisTestProgram() {
    return 7;
}

// A report as a child writes it without names: the frame is named afterwards, other lines stay.
TEST(SanitizerReportTest, AnUnnamedFrameIsNamedAndOtherLinesStay) {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&aFunctionOfThisTestProgram), &info), 0);
    auto offset = reinterpret_cast<std::uintptr_t>(&aFunctionOfThisTestProgram) -
                  reinterpret_cast<std::uintptr_t>(info.dli_fbase);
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
