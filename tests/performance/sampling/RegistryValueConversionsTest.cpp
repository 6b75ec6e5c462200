#include "performance/sampling/RegistryValueConversions.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

struct Case {
    const char* name;
    std::optional<RegistryValue> value;
    std::optional<double> asDouble;
    std::optional<std::uint64_t> asUInt64;
    std::optional<std::int64_t> asInt;
};

TEST(RegistryValueConversions, NumbersFromEveryShape) {
    const auto none = std::nullopt;
    const Case cases[] = {
        {"missing", none, none, none, none},
        {"text 12.5", RegistryValue{std::string("12.5")}, 12.5, 13, 13},
        {"text -2.5", RegistryValue{std::string("-2.5")}, -2.5, none, -3},
        {"leading blank", RegistryValue{std::string(" 12.5")}, none, none, none},
        {"leading tab", RegistryValue{std::string("\t7")}, none, none, none},
        {"trailing blank", RegistryValue{std::string("12.5 ")}, none, none, none},
        {"embedded NUL",
         RegistryValue{std::string("12\0"
                                   "5",
                                   4)},
         none, none, none},
        {"empty text", RegistryValue{std::string()}, none, none, none},
        {"not a number", RegistryValue{std::string("fast")}, none, none, none},
        {"true", RegistryValue{true}, 1, 1, 1},
        {"false", RegistryValue{false}, 0, 0, 0},
        {"negative integer", RegistryValue{std::int64_t{-42}}, -42, none, -42},
        {"large unsigned", RegistryValue{std::uint64_t{1} << 63}, 9223372036854775808.0,
         std::uint64_t{1} << 63, none},
        {"float", RegistryValue{1.5f}, 1.5, 2, 2},
        {"real half", RegistryValue{0.5}, 0.5, 1, 1},
        {"real beyond 64 bits", RegistryValue{1e20}, 1e20, none, none},
        {"infinity", RegistryValue{std::numeric_limits<double>::infinity()},
         std::numeric_limits<double>::infinity(), none, none},
        {"dictionary or list", RegistryValue{RegistryUnsupportedValue{}}, none, none, none},
        {"data of four bytes", RegistryValue{RegistryData{0x08, 0, 0, 0}}, none, none, 8},
        {"data of ten bytes", RegistryValue{RegistryData{1, 2, 0, 0, 0, 0, 0, 0, 0xff, 0xff}}, none,
         none, 0x0201},
        {"data with the top bit", RegistryValue{RegistryData{0, 0, 0, 0, 0, 0, 0, 0x80}}, none,
         none, none},
        {"empty data", RegistryValue{RegistryData{}}, none, none, none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(registryDoubleValue(c.value), c.asDouble) << c.name;
        EXPECT_EQ(registryUInt64Value(c.value), c.asUInt64) << c.name;
        EXPECT_EQ(registryIntValue(c.value), c.asInt) << c.name;
    }
}

TEST(RegistryValueConversions, NotANumberPassesThroughAsAReal) {
    auto value = registryDoubleValue(RegistryValue{std::string("nan")});
    ASSERT_TRUE(value);
    EXPECT_TRUE(std::isnan(*value));
    EXPECT_EQ(registryUInt64Value(RegistryValue{std::string("nan")}), std::nullopt);
    EXPECT_EQ(registryIntValue(RegistryValue{std::string("nan")}), std::nullopt);
}

TEST(RegistryValueConversions, Strings) {
    EXPECT_EQ(registryStringValue(RegistryValue{std::string("  Normal \n")}), "Normal");
    EXPECT_EQ(registryStringValue(RegistryValue{std::string(" \t\n ")}), std::nullopt);
    EXPECT_EQ(registryStringValue(RegistryValue{std::int64_t{3}}), std::nullopt);
    EXPECT_EQ(registryStringValue(std::nullopt), std::nullopt);
}

} // namespace
