#include "platform/core/PropertyList.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

using namespace tarvello::platform;

namespace {

using Format = PropertyList::Format;

std::string xmlDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
           "</plist>\n";
}

PropertyValue everyKind() {
    return PropertyDictionary{
        {"yes", true},
        {"no", false},
        {"zero", 0},
        {"negative", std::int64_t{-5}},
        {"smallest", std::numeric_limits<std::int64_t>::min()},
        {"largest", std::numeric_limits<std::int64_t>::max()},
        {"fraction", 0.1},
        {"huge", -1e300},
        {"infinite", std::numeric_limits<double>::infinity()},
        {"text", "h\xC3\xA9llo <&> \xF0\x9F\x98\x80"},
        {"empty text", ""},
        {"bytes", PropertyData{0, 1, 0xFF, 0}},
        {"no bytes", PropertyData{}},
        {"date", Date{725760000}},
        {"old date", Date{-100}},
        {"list", PropertyArray{1, "two", PropertyArray{}, PropertyDictionary{}}},
        {"nested", PropertyDictionary{{"inner", PropertyArray{PropertyDictionary{{"k", 3.5}}}}}},
    };
}

class PropertyListRoundTrip : public ::testing::TestWithParam<Format> {};

TEST_P(PropertyListRoundTrip, KeepsEveryKindOfValue) {
    auto bytes = PropertyList::encode(everyKind(), GetParam());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(PropertyList::decode(*bytes), everyKind());
}

TEST_P(PropertyListRoundTrip, KeepsARootThatIsNotADictionary) {
    for (const PropertyValue& value :
         {PropertyValue(42), PropertyValue("text"), PropertyValue(PropertyArray{true, Date{1}})}) {
        auto bytes = PropertyList::encode(value, GetParam());
        ASSERT_TRUE(bytes);
        EXPECT_EQ(PropertyList::decode(*bytes), value);
    }
}

INSTANTIATE_TEST_SUITE_P(BothFormats, PropertyListRoundTrip,
                         ::testing::Values(Format::xml, Format::binary));

TEST(PropertyListTest, BinaryDatesKeepMicrosecondsOnBothSidesOfTheReferenceDate) {
    for (double seconds : {757382400.25, 123456789.5, -4.75, -100.000125, 0.5}) {
        auto bytes = PropertyList::encode(Date{seconds}, Format::binary);
        ASSERT_TRUE(bytes);
        auto decoded = PropertyList::decode(*bytes);
        ASSERT_TRUE(decoded && decoded->is<Date>());
        EXPECT_NEAR(decoded->get<Date>()->secondsSinceReferenceDate, seconds, 1.5e-6) << seconds;
    }
}

TEST(PropertyListTest, BinaryDatesKeepTheirSignAndDoNotDriftOverRepeatedSaves) {
    // Within the second before the reference date, and fractions that are not exact doubles.
    for (double seconds : {-0.25, -0.999999, 5.3, -5.3, 770428000.1}) {
        PropertyValue value(Date{seconds});
        std::vector<double> reads;
        for (int save = 0; save < 3; ++save) {
            auto decoded = PropertyList::decode(*PropertyList::encode(value, Format::binary));
            ASSERT_TRUE(decoded && decoded->is<Date>());
            value = *decoded;
            reads.push_back(value.get<Date>()->secondsSinceReferenceDate);
        }
        EXPECT_NEAR(reads[0], seconds, 1e-6) << seconds;
        EXPECT_EQ(reads[1], reads[0]) << seconds;
        EXPECT_EQ(reads[2], reads[0]) << seconds;
    }
}

TEST(PropertyListTest, ABinaryKeyHoldingANulIsRefusedWithoutStoppingTheProgram) {
    // {"a\0b": 1} with the key in UTF-16, as only a damaged file has it.
    const std::uint8_t file[] = {0x62, 0x70, 0x6c, 0x69, 0x73, 0x74, 0x30, 0x30, 0xd1, 0x01, 0x02,
                                 0x63, 0x00, 0x61, 0x00, 0x00, 0x00, 0x62, 0x10, 0x01, 0x08, 0x0b,
                                 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14};
    EXPECT_FALSE(PropertyList::decode({reinterpret_cast<const char*>(file), sizeof file}));
}

TEST(PropertyListTest, DatesBeyondThe32BitRangeAreReadExactly) {
    // Well past the 32-bit seconds that the date getter can report.
    auto farDate = PropertyList::decode(xmlDocument("<date>2159-06-11T12:00:00Z</date>"));
    ASSERT_TRUE(farDate && farDate->is<Date>());
    EXPECT_DOUBLE_EQ(farDate->get<Date>()->unixTime(), 5978232000.0);
}

std::uint64_t bitsOf(double number) {
    return std::bit_cast<std::uint64_t>(number);
}

TEST(PropertyListTest, BinaryFilesKeepEveryDateAndRealToTheBit) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const double seconds[] = {
        787654321.123456789, // a clock reading, finer than a microsecond
        -1e9,                // before 1970
        -100.000125,         // before the reference date
        -0.25,               // within the second before it
        -4.7e-30,            //   and a hair before it
        1e-7,                // a hair after it
        1.2e9,               // past 2038
        5e9,                 // past 32-bit seconds (2159)
        -3e9,                // before 32-bit seconds (1905)
        1e300,               // beyond any calendar
        -infinity,
        infinity,
        std::numeric_limits<double>::quiet_NaN(),
        -0.0,
        std::numeric_limits<double>::denorm_min(),
    };
    // A date and a real of one value, twice each, in one file: the library shares equal objects.
    auto bitsRead = [](const PropertyValue& value) -> std::optional<std::uint64_t> {
        if (auto* date = value.get<Date>()) {
            return bitsOf(date->secondsSinceReferenceDate);
        }
        if (auto* real = value.get<double>()) {
            return bitsOf(*real);
        }
        return std::nullopt;
    };
    for (double value : seconds) {
        PropertyValue current = PropertyArray{
            Date{value}, value, PropertyDictionary{{"date", Date{value}}, {"real", value}}};
        for (int save = 1; save <= 2; ++save) {
            auto decoded = PropertyList::decode(*PropertyList::encode(current, Format::binary));
            ASSERT_TRUE(decoded && decoded->is<PropertyArray>()) << value;
            current = *decoded;
            const auto& array = *current.get<PropertyArray>();
            const auto& dictionary = *array[2].get<PropertyDictionary>();
            for (const auto* read : {&array[0], &dictionary.at("date")}) {
                EXPECT_TRUE(read->is<Date>()) << value;
                EXPECT_EQ(bitsRead(*read), bitsOf(value)) << "date " << value << ", save " << save;
            }
            for (const auto* read : {&array[1], &dictionary.at("real")}) {
                EXPECT_TRUE(read->is<double>()) << value;
                EXPECT_EQ(bitsRead(*read), bitsOf(value)) << "real " << value << ", save " << save;
            }
        }
    }
}

TEST(PropertyListTest, XmlKeepsTheSecondADateFallsInWithin32BitSeconds) {
    constexpr double first = std::numeric_limits<std::int32_t>::min();
    constexpr double last = std::numeric_limits<std::int32_t>::max();
    const std::pair<double, double> cases[] = {
        {757382400.75, 757382400},
        {-0.25, -1},
        {-100.5, -101},
        {first, first},
        {last, last},
        {5e9, last},
        {-std::numeric_limits<double>::infinity(), first},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (auto [written, expected] : cases) {
        auto decoded = PropertyList::decode(*PropertyList::encode(Date{written}, Format::xml));
        ASSERT_TRUE(decoded && decoded->is<Date>()) << written;
        EXPECT_EQ(decoded->get<Date>()->secondsSinceReferenceDate, expected) << written;
    }
}

TEST(PropertyListTest, IntegersBeyondInt64ReadAsDoublesAndNegativesStayIntegers) {
    EXPECT_EQ(PropertyList::decode(xmlDocument("<integer>-1</integer>")),
              PropertyValue(std::int64_t{-1}));
    EXPECT_EQ(PropertyList::decode(xmlDocument("<integer>18446744073709551615</integer>")),
              PropertyValue(18446744073709551615.0));
    EXPECT_EQ(PropertyList::decode(xmlDocument("<integer>9223372036854775807</integer>")),
              PropertyValue(std::numeric_limits<std::int64_t>::max()));
}

TEST(PropertyListTest, MalformedInputDecodesToNothing) {
    auto valid = PropertyList::encode(everyKind(), Format::binary);
    ASSERT_TRUE(valid);
    std::string corrupted = *valid;
    corrupted[corrupted.size() - 3] ^= 0x55;
    std::string nested;
    for (int level = 0; level < PropertyList::maximumDepth + 2; ++level) {
        nested += "<array>";
    }
    for (int level = 0; level < PropertyList::maximumDepth + 2; ++level) {
        nested += "</array>";
    }
    const std::vector<std::string> inputs = {
        "",
        "garbage",
        "bplist00",
        valid->substr(0, valid->size() / 2),
        corrupted,
        xmlDocument("<dict><key>a</key>"),
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>x",
        xmlDocument(nested),
    };
    for (const auto& input : inputs) {
        EXPECT_EQ(PropertyList::decode(input), std::nullopt) << input.substr(0, 60);
    }
}

TEST(PropertyListTest, RefusesTextsThatAFileCannotHold) {
    const std::vector<std::string> unstorable = {
        std::string("a\0b", 3), "\xFF", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82",
    };
    for (const auto& text : unstorable) {
        EXPECT_FALSE(PropertyList::canEncode(text));
        EXPECT_FALSE(PropertyList::canEncode(PropertyDictionary{{text, 1}}));
        EXPECT_FALSE(PropertyList::canEncode(PropertyArray{PropertyDictionary{{"k", text}}}));
        EXPECT_EQ(PropertyList::encode(PropertyArray{text}, Format::binary), std::nullopt);
    }
    EXPECT_TRUE(PropertyList::canEncode("\xF0\x9F\x98\x80 \xE2\x82\xAC"));

    PropertyValue deep = 1;
    for (int level = 0; level <= PropertyList::maximumDepth; ++level) {
        deep = PropertyArray{deep};
    }
    EXPECT_FALSE(PropertyList::canEncode(deep));
}

TEST(PropertyListTest, StrayBytesInAForeignBinaryTextReadAsReplacementCharacters) {
    // One ASCII string object "a\xFFb" with a one-entry offset table and the trailer.
    const unsigned char file[] = {'b',  'p', 'l', 'i', 's', 't', '0', '0', 0x53, 'a', 0xFF, 'b',
                                  0x08, 0,   0,   0,   0,   0,   0,   1,   1,    0,   0,    0,
                                  0,    0,   0,   0,   1,   0,   0,   0,   0,    0,   0,    0,
                                  0,    0,   0,   0,   0,   0,   0,   0,   12};
    auto decoded =
        PropertyList::decode(std::string(reinterpret_cast<const char*>(file), sizeof file));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, PropertyValue("a\xEF\xBF\xBD"
                                      "b"));
    EXPECT_TRUE(PropertyList::canEncode(*decoded));
}

} // namespace
