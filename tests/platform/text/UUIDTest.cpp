#include "platform/text/UUID.h"

#include <gtest/gtest.h>

#include <regex>
#include <unordered_set>

using namespace tarvello::platform;

namespace {

TEST(UUIDTest, RandomIdentifiersAreVersionFourInUpperCase) {
    std::unordered_set<UUID> seen;
    for (int index = 0; index < 64; ++index) {
        UUID uuid = UUID::random();
        EXPECT_TRUE(std::regex_match(
            uuid.uuidString(),
            std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
            << uuid.uuidString();
        EXPECT_EQ(UUID::parse(uuid.uuidString()), uuid);
        EXPECT_TRUE(seen.insert(uuid).second);
    }
}

TEST(UUIDTest, ParsesEitherCaseAndWritesEveryForm) {
    auto uuid = UUID::parse("6ba7b810-9DAD-11d1-80b4-00c04fd430c8");
    ASSERT_TRUE(uuid);
    EXPECT_EQ(uuid->uuidString(), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    EXPECT_EQ(uuid->lowercaseString(), "6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    EXPECT_EQ(uuid->hexDigits(), "6ba7b8109dad11d180b400c04fd430c8");
}

TEST(UUIDTest, RefusesMalformedText) {
    const char* refused[] = {
        "",
        "6ba7b810-9dad-11d1-80b4-00c04fd430c",   // short
        "6ba7b810-9dad-11d1-80b4-00c04fd430c8a", // long
        "6ba7b8109dad-11d1-80b4-00c04fd430c8-",  // hyphen misplaced
        "{6ba7b810-9dad-11d1-80b4-00c04fd430}",
        "6ba7b810-9dad-11d1-80b4-00c04fd430cg",
        "6ba7b810 9dad 11d1 80b4 00c04fd430c8",
    };
    for (const char* text : refused) {
        EXPECT_FALSE(UUID::parse(text)) << text;
        EXPECT_FALSE(isCanonicalLowercaseUUID(text)) << text;
    }
}

TEST(UUIDTest, CanonicalFormIsLowerCaseOnly) {
    EXPECT_TRUE(isCanonicalLowercaseUUID("6ba7b810-9dad-11d1-80b4-00c04fd430c8"));
    EXPECT_FALSE(isCanonicalLowercaseUUID("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"));
    EXPECT_FALSE(isCanonicalLowercaseUUID("6ba7b810-9dad-11d1-80b4-00c04fd430C8"));
}

} // namespace
