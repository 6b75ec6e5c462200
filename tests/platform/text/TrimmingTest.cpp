#include "platform/text/Trimming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvello::platform;

namespace {

TEST(TrimmingTest, TrimsWhitespaceAndNewlinesAtBothEnds) {
    EXPECT_EQ(trimmingWhitespaceAndNewlines(" \t\u00a0a b\r\n\u2029"), "a b");
    EXPECT_EQ(trimmingWhitespaceAndNewlines(" \n "), "");
    EXPECT_EQ(trimmingWhitespaceAndNewlines("\u200ba\u200b"), "\u200ba\u200b"); // format, not space
    EXPECT_EQ(trimmingWhitespaceAndNewlines(" \xff "), "\xff");
}

TEST(TrimmingTest, SplitsAtRunsOfWhitespaceDroppingEmptyPieces) {
    EXPECT_EQ(splittingAtWhitespaceAndNewlines("  a report\t\n\u3000caf\u00e9 "),
              (std::vector<std::string>{"a", "report", "caf\u00e9"}));
    EXPECT_TRUE(splittingAtWhitespaceAndNewlines(" \r\n ").empty());
    EXPECT_EQ(splittingAtWhitespaceAndNewlines("x\xff y"),
              (std::vector<std::string>{"x\xff", "y"}));
}

} // namespace
