#include "launcher/catalog/LauncherApplicationIndexCacheStore.h"

#include <gtest/gtest.h>

using namespace tarvello;
using Store = LauncherApplicationIndexCacheStore;
using Record = Store::Record;
using namespace std::string_literals;

namespace {

const Store::Limits limits;

std::string repeated(const std::string& text, std::size_t times) {
    std::string result;
    for (std::size_t index = 0; index < times; ++index) {
        result += text;
    }
    return result;
}

TEST(LauncherApplicationIndexCacheStoreTest, WritesKeysInOrderAndReadsThemBack) {
    std::vector<Record> records{
        {"Notes", "/Applications/Notes.app", "com.example.notes", platform::Date{800000000.5}},
        {"Tool", "/opt/Tool.app"},
    };
    auto bytes = Store::encodeRecords(records, limits);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "[{\"name\":\"Notes\",\"path\":\"/Applications/Notes.app\","
                      "\"bundleIdentifier\":\"com.example.notes\",\"addedAt\":800000000.5},"
                      "{\"name\":\"Tool\",\"path\":\"/opt/Tool.app\"}]");
    EXPECT_EQ(Store::decodeRecords(*bytes, limits), records);
    EXPECT_EQ(Store::encodeRecords({}, limits), "[]");
    // Other keys are read past; far dates are no error.
    EXPECT_EQ(
        Store::decodeRecords(R"([{"path":"/A.app","extra":1,"name":"A","addedAt":-1e12}])", limits),
        (std::vector<Record>{{"A", "/A.app", std::nullopt, platform::Date{-1e12}}}));
}

TEST(LauncherApplicationIndexCacheStoreTest, OneBadRecordMakesTheWholeFileInvalid) {
    const char* const invalid[] = {
        "{}",
        "[{\"name\":\"A\"}]",
        "[{\"name\":\"\",\"path\":\"/A.app\"}]",
        "[{\"name\":\"A\",\"path\":\"A.app\"}]",
        "[{\"name\":\"A\",\"path\":\"/A.app\",\"bundleIdentifier\":\"\"}]",
        "[{\"name\":\"A\",\"path\":\"/A.app\",\"bundleIdentifier\":7}]",
        "[{\"name\":\"A\",\"path\":\"/A.app\",\"addedAt\":\"today\"}]",
        "[{\"name\":\"A\\u0000\",\"path\":\"/A.app\"}]",
        "[{\"name\":\"A\",\"path\":\"/A.app\"},3]",
        "not json",
    };
    for (const char* text : invalid) {
        EXPECT_EQ(Store::decodeRecords(text, limits), std::nullopt) << text;
    }
    EXPECT_EQ(Store::encodeRecords({{"A", "/A\0.app"s}}, limits), std::nullopt);
}

TEST(LauncherApplicationIndexCacheStoreTest, LimitsCountBytesAndRecords) {
    auto name = [](std::size_t bytes) {
        return repeated("\u00e9", bytes / 2) + repeated("a", bytes % 2);
    };
    EXPECT_TRUE(Store::isValidRecord({name(1024), "/A.app"}, limits));
    EXPECT_FALSE(Store::isValidRecord({name(1025), "/A.app"}, limits));
    EXPECT_TRUE(Store::isValidRecord({"A", "/" + repeated("a", 4095)}, limits));
    EXPECT_FALSE(Store::isValidRecord({"A", "/" + repeated("a", 4096)}, limits));
    EXPECT_FALSE(Store::isValidRecord({"A", "/A.app", repeated("b", 513)}, limits));

    std::vector<Record> full(20000, Record{"A", "/A.app"});
    auto bytes = Store::encodeRecords(full, limits);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Store::decodeRecords(*bytes, limits)->size(), 20000u);
    full.push_back(full.back());
    EXPECT_EQ(Store::encodeRecords(full, limits), std::nullopt);
    auto over = *bytes;
    over.insert(over.size() - 1, ",{\"name\":\"A\",\"path\":\"/A.app\"}");
    EXPECT_EQ(Store::decodeRecords(over, limits), std::nullopt);

    auto padded = "[" + repeated(" ", 8388606) + "]";
    EXPECT_EQ(Store::decodeRecords(padded, limits), std::vector<Record>{});
    EXPECT_EQ(Store::decodeRecords(padded + " ", limits), std::nullopt);
}

TEST(LauncherApplicationIndexCacheStoreTest, DirectoriesAndIdentifiers) {
    const std::pair<const char*, std::optional<std::string>> paths[] = {
        {"/a/./b//c/", "/a/b/c"}, {"/a/../b", "/b"},     {"/..", std::nullopt},
        {"/", std::nullopt},      {"a/b", std::nullopt}, {"/a/..", std::nullopt},
    };
    for (const auto& [path, expected] : paths) {
        EXPECT_EQ(Store::normalizedDirectoryPath(path), expected) << path;
    }
    EXPECT_TRUE(Store::isSafePathComponent("co.morvane.Tarvello", 512));
    EXPECT_TRUE(Store::isSafePathComponent(repeated("a", 512), 512));
    EXPECT_FALSE(Store::isSafePathComponent(repeated("a", 513), 512));
    EXPECT_FALSE(Store::isSafePathComponent("..", 512));
    EXPECT_FALSE(Store::isSafePathComponent("a/b", 512));
    EXPECT_FALSE(Store::isSafePathComponent("", 512));
    EXPECT_FALSE(Store::isSafePathComponent(std::string_view("a\0b", 3), 512));
}

} // namespace
