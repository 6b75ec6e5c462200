#include "performance/sampling/PerformanceSMCFanReader.h"

#include <bit>
#include <map>

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::SMCRecord;

namespace {

struct Key {
    std::string type;
    std::vector<std::uint8_t> bytes;
    std::uint32_t size = 0; // as the key information reports it; bytes.size() when 0
    std::uint8_t readResult = 0;
};

// Answers the two commands from a table of keys and records which keys were read.
class FakeController final : public SMCController {
public:
    std::map<std::string, Key> keys;
    std::vector<std::string> reads;

    bool callStructure(std::uint32_t selector, const Record& input, Record& output) override {
        EXPECT_EQ(selector, 2u);
        auto key = typeText(readUInt32(input, keyOffset));
        auto found = keys.find(key);
        if (found == keys.end()) {
            output[resultOffset] = 0x84;
            return true;
        }
        const auto& entry = found->second;
        auto size = entry.size ? entry.size : static_cast<std::uint32_t>(entry.bytes.size());
        if (input[commandOffset] == keyInformationCommand) {
            writeUInt32(output, dataSizeOffset, size);
            writeUInt32(output, dataTypeOffset, packKey(entry.type));
            return true;
        }
        EXPECT_EQ(input[commandOffset], readBytesCommand);
        EXPECT_EQ(readUInt32(input, dataSizeOffset), size);
        reads.push_back(key);
        output[resultOffset] = entry.readResult;
        for (std::size_t i = 0; i < entry.bytes.size() && i < 32; ++i) {
            output[valueOffset + i] = entry.bytes[i];
        }
        return true;
    }
};

Key floatKey(float value) {
    auto raw = std::bit_cast<std::uint32_t>(value);
    return {"flt ",
            {static_cast<std::uint8_t>(raw), static_cast<std::uint8_t>(raw >> 8),
             static_cast<std::uint8_t>(raw >> 16), static_cast<std::uint8_t>(raw >> 24)}};
}

TEST(SMCRecord, PackingAndDecoding) {
    EXPECT_EQ(packKey("FNum"), 0x464E756Du);
    EXPECT_EQ(packKey("F10Ac"), packKey("10Ac"));
    EXPECT_EQ(typeText(packKey("ui8 ")), "ui8 ");
    EXPECT_EQ(typeText(0x80414243u), "");
    EXPECT_EQ(decode("fpe2", {0x1F, 0x40}), 2000.0);
    EXPECT_EQ(decode("ui16", {0x01, 0x02}), 258.0);
    EXPECT_EQ(decode("ui8", {7}), 7.0);
    EXPECT_EQ(decode("flt ", {0, 0, 0x80, 0x3F}), 1.0);
    EXPECT_FALSE(decode("flt ", {0, 0, 0x80}));
    EXPECT_FALSE(decode("sp78", {1, 2}));
}

TEST(PerformanceSMCFanReader, FansFromTheirKeys) {
    auto controller = std::make_shared<FakeController>();
    controller->keys = {
        {"FNum", {"ui8 ", {2}}},   {"F0Ac", floatKey(1200)},
        {"F0Mn", floatKey(-5)},    {"F0Mx", {"fpe2", {0x1F, 0x40}}},
        {"F1Ac", floatKey(900)},   {"F1Mn", {"flt ", {0, 0, 0, 0}, 0, 1}}, // a failing read
        {"F1Mx", {"sp78", {1, 2}}}};
    PerformanceSMCFanReader reader(controller);
    EXPECT_EQ(reader.readFans(),
              (std::vector<PerformanceCounters::Fan>{{0, 1200, 0.0, 2000.0},
                                                     {1, 900, std::nullopt, std::nullopt}}));
    EXPECT_EQ(controller->reads,
              (std::vector<std::string>{"FNum", "F0Ac", "F0Mn", "F0Mx", "F1Ac", "F1Mn", "F1Mx"}));
}

TEST(PerformanceSMCFanReader, FanCountAndSkippedFans) {
    auto controller = std::make_shared<FakeController>();
    controller->keys = {{"FNum", {"ui8 ", {0}}}};
    PerformanceSMCFanReader reader(controller);
    EXPECT_TRUE(reader.readFans().empty());
    EXPECT_EQ(controller->reads, std::vector<std::string>{"FNum"});

    controller->keys["FNum"] = {"ui8 ", {20}};
    controller->keys["F0Ac"] = floatKey(-1);
    // "F15Ac" packs into the four bytes "15Ac".
    controller->keys["15Ac"] = floatKey(800);
    auto fans = reader.readFans();
    ASSERT_EQ(fans.size(), 1u); // fan 0 skipped, fans 16 to 19 never asked for
    EXPECT_EQ(fans[0].index, 15);
    EXPECT_EQ(std::count(controller->reads.begin(), controller->reads.end(), "19Ac"), 0);

    EXPECT_TRUE(PerformanceSMCFanReader(nullptr).readFans().empty());
}

TEST(PerformanceSMCFanReader, AtMostThirtyTwoValueBytes) {
    auto controller = std::make_shared<FakeController>();
    controller->keys = {{"Big!", {"ch8*", std::vector<std::uint8_t>(40, 7), 40}}};
    auto value = PerformanceSMCFanReader(controller).readKey("Big!");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->second.size(), 32u);
    EXPECT_EQ(value->first, packKey("ch8*"));
}

} // namespace
