#include "platform/text/Normalization.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

TEST(NormalizationTest, ComposesAndDecomposes) {
    EXPECT_EQ(normalizedNFC("e\u0301te\u0301"), "\u00e9t\u00e9");
    EXPECT_EQ(normalizedNFD("\u00e9"), "e\u0301");
    EXPECT_EQ(normalizedNFC("\ufb01"), "\ufb01"); // no compatibility mapping
    EXPECT_EQ(normalizedNFC("a\xff"), "a\uFFFD");
}

TEST(NormalizationTest, CanonicalEquivalence) {
    EXPECT_TRUE(isCanonicallyEquivalent("caf\u00e9", "cafe\u0301"));
    EXPECT_TRUE(isCanonicallyEquivalent("\u212b", "\u00c5"));               // angstrom sign
    EXPECT_TRUE(isCanonicallyEquivalent("q\u0323\u0307", "q\u0307\u0323")); // mark order
    EXPECT_FALSE(isCanonicallyEquivalent("\ufb01", "fi"));
    EXPECT_FALSE(isCanonicallyEquivalent("Caf\u00e9", "caf\u00e9"));
}

} // namespace
