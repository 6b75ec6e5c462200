#include "platform/security/AesGcm.h"
#include "platform/security/Base64.h"
#include "platform/security/Hashing.h"
#include "platform/security/SecureRandom.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace tarvello::platform;

namespace {

std::string hex(ByteView bytes) {
    std::string text;
    for (auto byte : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

Bytes fromHex(std::string_view text) {
    Bytes bytes;
    for (std::size_t index = 0; index + 1 < text.size(); index += 2) {
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(text.substr(index, 2)), nullptr, 16)));
    }
    return bytes;
}

TEST(HashingTest, KnownAnswers) {
    EXPECT_EQ(hex(*sha256(byteView("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(*sha256({})), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // RFC 4231, test cases 1 and 2.
    EXPECT_EQ(hex(*hmacSha256(Bytes(20, 0x0b), byteView("Hi There"))),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(hex(*hmacSha256(byteView("Jefe"), byteView("what do ya want for nothing?"))),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // RFC 5869, test cases 1 and 3 (no salt, no info).
    EXPECT_EQ(
        hex(*hkdfSha256(Bytes(22, 0x0b), fromHex("000102030405060708090a0b0c"),
                        fromHex("f0f1f2f3f4f5f6f7f8f9"), 42)),
        "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
    EXPECT_EQ(
        hex(*hkdfSha256(Bytes(22, 0x0b), {}, {}, 42)),
        "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
    EXPECT_EQ(hkdfSha256(Bytes(32, 1), {}, {}, 0), std::nullopt);
}

TEST(AesGcmTest, KnownAnswersInCombinedForm) {
    Bytes key(32, 0);
    Bytes nonce(12, 0);
    // The GCM test vectors for a zero 256-bit key: an empty message, then one zero block.
    EXPECT_EQ(hex(*AesGcm::seal(key, nonce, {}, {})),
              "000000000000000000000000530f8afbc74536b9a963b4f1c4cb738b");
    EXPECT_EQ(hex(*AesGcm::seal(key, nonce, Bytes(16, 0), {})),
              "000000000000000000000000cea7403d4d606b6e074ec5d3baf39d18"
              "d0d1c8a799996bf0265b98b5d48ab919");
}

TEST(AesGcmTest, OpensOnlyWhatWasSealedUnderTheSameKeyAndAssociatedData) {
    Bytes key(32, 7);
    auto box = *AesGcm::seal(key, byteView("Safari"), byteView("context"));
    ASSERT_EQ(box.size(), 12u + 6u + 16u);
    EXPECT_EQ(AesGcm::open(key, box, byteView("context")), bytesFromText("Safari"));
    EXPECT_EQ(AesGcm::open(key, box, byteView("other")), std::nullopt);
    EXPECT_EQ(AesGcm::open(Bytes(32, 8), box, byteView("context")), std::nullopt);
    for (std::size_t index : {std::size_t{0}, std::size_t{12}, box.size() - 1}) {
        auto tampered = box;
        tampered[index] ^= 1;
        EXPECT_EQ(AesGcm::open(key, tampered, byteView("context")), std::nullopt) << index;
    }
    EXPECT_EQ(AesGcm::open(key, ByteView(box).first(27), byteView("context")), std::nullopt);
    EXPECT_EQ(AesGcm::seal(Bytes(16, 7), byteView("x"), {}), std::nullopt);
}

// A reader of many rows opens them all with one opener: a box that fails must not spoil the
// next one.
TEST(AesGcmTest, OneOpenerOpensBoxAfterBoxAndRecoversFromABadOne) {
    Bytes key(32, 7);
    const auto context = byteView("context");
    auto safari = *AesGcm::seal(key, byteView("Safari"), context);
    auto empty = *AesGcm::seal(key, byteView(""), context);
    auto tampered = *AesGcm::seal(key, byteView("Mail"), context);
    tampered.back() ^= 1;
    auto mail = *AesGcm::seal(key, byteView("Mail"), context);

    AesGcmOpener opener(key);
    Bytes plaintext;
    ASSERT_TRUE(opener.open(safari, context, plaintext));
    EXPECT_EQ(plaintext, bytesFromText("Safari"));
    EXPECT_FALSE(opener.open(tampered, context, plaintext));
    EXPECT_TRUE(plaintext.empty());
    ASSERT_TRUE(opener.open(mail, context, plaintext));
    EXPECT_EQ(plaintext, bytesFromText("Mail"));
    EXPECT_FALSE(opener.open(mail, byteView("other"), plaintext));
    EXPECT_FALSE(opener.open(ByteView(mail).first(27), context, plaintext));
    ASSERT_TRUE(opener.open(empty, context, plaintext));
    EXPECT_TRUE(plaintext.empty());
    ASSERT_TRUE(opener.open(safari, context, plaintext));
    EXPECT_EQ(plaintext, bytesFromText("Safari"));

    AesGcmOpener otherKey(Bytes(32, 8));
    EXPECT_FALSE(otherKey.open(safari, context, plaintext));
    AesGcmOpener shortKey(Bytes(16, 7));
    EXPECT_FALSE(shortKey.open(safari, context, plaintext));
}

TEST(AesGcmTest, NonceComesFromTheSecureRandomSource) {
    auto random = std::make_shared<FakeSecureRandom>();
    ScopedServiceOverride<SecureRandom> installed(random);
    auto box = AesGcm::seal(Bytes(32, 1), byteView("a"), {});
    ASSERT_TRUE(box);
    EXPECT_EQ(hex(ByteView(*box).first(12)), "000102030405060708090a0b");
    random->setFailing(true);
    EXPECT_EQ(AesGcm::seal(Bytes(32, 1), byteView("a"), {}), std::nullopt);
}

TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, encoded] : cases) {
        EXPECT_EQ(base64Encoded(byteView(plain)), encoded);
        EXPECT_EQ(base64Decoded(encoded), bytesFromText(plain)) << encoded;
    }
    EXPECT_EQ(base64Encoded(Bytes{0xfb, 0xff, 0xbf}), "+/+/");
    EXPECT_EQ(base64Decoded("+/+/"), (Bytes{0xfb, 0xff, 0xbf}));
}

TEST(Base64Test, DecodingIntoOneBufferLeavesNothingOfTheTextBefore) {
    Bytes bytes;
    ASSERT_TRUE(base64Decode("Zm9vYmFy", bytes));
    EXPECT_EQ(bytes, bytesFromText("foobar"));
    EXPECT_FALSE(base64Decode("Zm9-", bytes));
    EXPECT_TRUE(bytes.empty());
    ASSERT_TRUE(base64Decode("Zg==", bytes));
    EXPECT_EQ(bytes, bytesFromText("f"));
}

TEST(Base64Test, RejectsAnythingOutsideTheStrictForm) {
    for (const char* text : {"Zm9v\n", "Zm 9v", " Zm9v", "Zm9v\r\n", "Zm9", "Zg=a",
                             "====", "Z===", "Zg==Zg==", "Zm9-", "Zm9_", "Zm9v="}) {
        EXPECT_EQ(base64Decoded(text), std::nullopt) << text;
    }
}

} // namespace
