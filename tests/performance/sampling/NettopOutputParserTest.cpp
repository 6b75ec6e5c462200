#include "performance/sampling/NettopOutputParser.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvello {
namespace {

using Table = PerformanceProcessNetworkTable;

// Feeds the text and then a closing header, so the block under test becomes the latest.
Table block(const std::string& lines) {
    NettopOutputParser parser;
    EXPECT_TRUE(parser.consume(",bytes_in,bytes_out\n" + lines + ",bytes_in,bytes_out\n"));
    return parser.latestCountersByProcess();
}

TEST(NettopOutputParser, AHeaderPublishesTheBlockItCloses) {
    NettopOutputParser parser;
    parser.consume("early.1,5,5\n,bytes_in,bytes_out\nsafari.42,100,200\n");
    parser.consume("mail.7,5,6\n");
    EXPECT_EQ(parser.latestCountersByProcess(), Table{}) << "the block being read is not visible";
    parser.consume(",bytes_in,bytes_out\n");
    EXPECT_EQ(parser.latestCountersByProcess(), (Table{{7, {5, 6}}, {42, {100, 200}}}));
    parser.consume("mail.7,9,9\n,bytes_in,bytes_out\n");
    EXPECT_EQ(parser.latestCountersByProcess(), (Table{{7, {9, 9}}}));
    parser.reset();
    EXPECT_EQ(parser.latestCountersByProcess(), Table{});
}

TEST(NettopOutputParser, DataLines) {
    struct Case {
        const char* name;
        std::string lines;
        Table expected;
    };
    const std::vector<Case> cases{
        {"lines of one process are summed", "a.5,1,2\nb.5,10,20\n", {{5, {11, 22}}}},
        {"the identifier follows the last dot", "com.example.app.77,1,1\n", {{77, {1, 1}}}},
        {"no dot", "nodot,1,1\n", {}},
        {"empty first field", ",1,1\n", {}},
        {"empty byte field", "a.1,,1\na.2,1,\n", {}},
        {"too few fields", "a.1,1\n", {}},
        {"extra fields are ignored", "a.3,4,5,6,extra\n", {{3, {4, 5}}}},
        {"carriage return and padding", "  a.4,1,2\r\n\0\n", {{4, {1, 2}}}},
        {"signed identifier", "a.+8,1,1\na.-9,1,1\n", {{-9, {1, 1}}, {8, {1, 1}}}},
        {"identifier beyond 32 bits",
         "a.2147483648,1,1\na.2147483647,1,1\n",
         {{2147483647, {1, 1}}}},
        {"counts up to 2^64 - 1",
         "a.1,18446744073709551615,+0\na.2,18446744073709551616,0\n",
         {{1, {18446744073709551615u, 0}}}},
        {"non-numeric counts", "a.1,1e3,1\na.2,-1,1\na.3,0x10,1\n", {}},
        {"totals that would wrap stay at the largest count",
         "a.1,18446744073709551615,1\na.1,5,1\n",
         {{1, {18446744073709551615u, 2}}}},
        {"a line that is not UTF-8 is dropped alone",
         "a.1,1,1\n\xff\xfe.2,1,1\na.3,1,1\n",
         {{1, {1, 1}}, {3, {1, 1}}}},
    };
    for (const auto& [name, lines, expected] : cases) {
        EXPECT_EQ(block(lines), expected) << name;
    }
}

TEST(NettopOutputParser, AHeaderMayBePaddedAndLinesMayArriveInPieces) {
    NettopOutputParser parser;
    for (char byte :
         std::string("   ,bytes_in,bytes_out,extra\r\nx.1,2,3\r\n ,bytes_in,bytes_out\n")) {
        ASSERT_TRUE(parser.consume(std::string(1, byte)));
    }
    EXPECT_EQ(parser.latestCountersByProcess(), (Table{{1, {2, 3}}}));
}

TEST(NettopOutputParser, ALineLongerThanTheBufferResetsEverything) {
    NettopOutputParser parser;
    ASSERT_TRUE(parser.consume(",bytes_in,bytes_out\na.1,1,1\n,bytes_in,bytes_out\n"));
    ASSERT_EQ(parser.latestCountersByProcess().size(), 1u);
    ASSERT_TRUE(parser.consume(std::string(NettopOutputParser::maximumLineBufferBytes, 'x')));
    EXPECT_FALSE(parser.consume("x"));
    EXPECT_EQ(parser.latestCountersByProcess(), Table{});
    EXPECT_TRUE(parser.consume("a.1,1,1\n,bytes_in,bytes_out\n")) << "the buffer was emptied";
    EXPECT_EQ(parser.latestCountersByProcess(), Table{}) << "no header seen since the reset";
}

} // namespace
} // namespace tarvello
