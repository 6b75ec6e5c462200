#include "KeychainFixture.h"

#include "platform/core/Hexadecimal.h"
#include "platform/security/AesGcm.h"
#include "platform/security/Base64.h"
#include "storage/ProtectedValues.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::KeychainFixture;

namespace {

const std::string selectionKey = "bundle:com.example.editor";

// HMAC-SHA256 straight from the library, to check the derivation chain independently.
Bytes hmac(const Bytes& key, std::string_view message) {
    Bytes mac(32);
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac.data(),
         &length);
    return mac;
}

// One block of HKDF-SHA256 with the program's salt: extract, then expand with counter 1.
Bytes purposeKey(const Bytes& localDataKey, const std::string& purpose) {
    auto pseudoRandomKey =
        hmac(bytesFromText("Kestrel.packetSeed.v7"), textFromBytes(localDataKey));
    return hmac(pseudoRandomKey, purpose + '\x01');
}

class ProtectedValuesTest : public KeychainFixture {
protected:
    Bytes localDataKey = [] {
        Bytes key(32);
        for (std::size_t index = 0; index < key.size(); ++index) {
            key[index] = static_cast<std::uint8_t>(index * 7 + 1);
        }
        return key;
    }();

    ProtectedValuesTest() {
        keychain->setItem("co.morvane.Tarvello.local-data", "local-data-key-v1", localDataKey);
    }

    std::string expectedToken(std::string_view context, std::string_view value) {
        auto message = std::string(context) + "\n" + std::string(value);
        return platform::lowercaseHexString(hmac(purposeKey(localDataKey, "token"), message));
    }

    static std::string seal(std::string_view value, std::string_view context) {
        return sealProtectedValue(value, context, false).value_or("");
    }
};

TEST_F(ProtectedValuesTest, TokenIsTheKeyedHashOfContextAndValue) {
    for (auto context :
         {ProtectedValueContext::applicationSelectionKey, ProtectedValueContext::menuApplicationKey,
          ProtectedValueContext::menuCommandKey}) {
        for (std::string value : {selectionKey, std::string(), std::string("Datei > Öffnen…")}) {
            auto token = protectedToken(value, context, false);
            EXPECT_EQ(token, expectedToken(context, value)) << context << " / " << value;
            EXPECT_EQ(token->size(), 64u);
        }
    }
    EXPECT_EQ(platform::lowercaseHexString(Bytes{0x00, 0x0f, 0xab, 0xff}), "000fabff");
}

TEST_F(ProtectedValuesTest, CiphertextIsTheSealedBoxUnderTheEncryptionKey) {
    auto ciphertext = seal(selectionKey, ProtectedValueContext::applicationSelectionKey);
    auto box = base64Decoded(ciphertext);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size(), 12 + selectionKey.size() + 16);
    EXPECT_EQ(AesGcm::open(purposeKey(localDataKey, "encryption"), *box,
                           byteView(ProtectedValueContext::applicationSelectionKey)),
              bytesFromText(selectionKey));
    EXPECT_EQ(openProtectedValue(ciphertext, ProtectedValueContext::applicationSelectionKey),
              selectionKey);
}

TEST_F(ProtectedValuesTest, ContextsSeparateTokensAndCiphertexts) {
    auto application = ProtectedValueContext::menuApplicationKey;
    auto command = ProtectedValueContext::menuCommandKey;
    EXPECT_NE(protectedToken("File > Close", application, false),
              protectedToken("File > Close", command, false));
    auto sealed = seal("File > Close", application);
    EXPECT_EQ(openProtectedValue(sealed, application), "File > Close");
    EXPECT_EQ(openProtectedValue(sealed, command), std::nullopt);
}

TEST_F(ProtectedValuesTest, SealingTwiceGivesNewCiphertextsButTheSameToken) {
    auto context = ProtectedValueContext::applicationSelectionKey;
    auto first = seal(selectionKey, context);
    auto second = seal(selectionKey, context);
    EXPECT_NE(first, second);
    EXPECT_EQ(openProtectedValue(first, context), selectionKey);
    EXPECT_EQ(openProtectedValue(second, context), selectionKey);
    EXPECT_EQ(protectedToken(selectionKey, context, false),
              protectedToken(selectionKey, context, false));
}

TEST_F(ProtectedValuesTest, EmptyValueSealsToNonceAndTagOnly) {
    auto context = ProtectedValueContext::menuCommandKey;
    auto sealed = seal("", context);
    EXPECT_EQ(base64Decoded(sealed)->size(), 28u);
    EXPECT_EQ(openProtectedValue(sealed, context), "");
}

TEST_F(ProtectedValuesTest, MalformedCiphertextsDoNotOpen) {
    auto context = ProtectedValueContext::applicationSelectionKey;
    auto sealed = seal(selectionKey, context);
    auto tampered = sealed;
    tampered[20] = tampered[20] == 'A' ? 'B' : 'A';
    const std::string cases[] = {
        sealed.substr(0, 16) + " " + sealed.substr(16),
        sealed.substr(0, 16) + "\n" + sealed.substr(16),
        sealed + "\n",
        " " + sealed,
        tampered,
        base64Encoded(Bytes(27, 0)),
        "",
        "not base64!",
        seal("\xff\xfe", context), // authentic, but not UTF-8 inside
    };
    for (const auto& ciphertext : cases) {
        EXPECT_EQ(openProtectedValue(ciphertext, context), std::nullopt) << ciphertext;
    }
}

TEST_F(ProtectedValuesTest, KeyLoadedOnceGivesTheSameResultsAsEachCallLoadingIt) {
    auto key = loadLocalDataKey(false);
    ASSERT_TRUE(key);
    auto context = ProtectedValueContext::applicationSelectionKey;
    EXPECT_EQ(protectedToken(selectionKey, context, *key),
              protectedToken(selectionKey, context, false));
    EXPECT_EQ(openProtectedValue(*sealProtectedValue(selectionKey, context, *key), context),
              selectionKey);
    EXPECT_EQ(openProtectedValue(seal(selectionKey, context), context, *key), selectionKey);
    EXPECT_EQ(deriveLocalDataSubkey("token", false), deriveLocalDataSubkey(*key, "token"));
}

TEST_F(ProtectedValuesTest, OneOpenerOpensEveryRowAsEachOpenWould) {
    auto key = loadLocalDataKey(false);
    ASSERT_TRUE(key);
    auto context = ProtectedValueContext::applicationSelectionKey;
    auto tampered = seal("/usr/share/applications/b.desktop", context);
    tampered[20] = tampered[20] == 'A' ? 'B' : 'A';
    const std::string rows[] = {
        seal("/usr/share/applications/a.desktop", context),
        tampered,
        "not base64!",
        seal("", context),
        seal("\xff\xfe", context),
        seal("a key long enough to leave any short-string buffer behind it", context),
        seal("other context", ProtectedValueContext::menuCommandKey),
        seal("/usr/share/applications/c.desktop", context),
    };
    ProtectedValueOpener opener(*key, context);
    for (const auto& row : rows) {
        auto opened = opener.open(row);
        EXPECT_EQ(opened ? std::optional<std::string>(*opened) : std::nullopt,
                  openProtectedValue(row, context))
            << row;
    }
    EXPECT_EQ(opener.open(rows[0]), "/usr/share/applications/a.desktop");
}

// Subkeys are kept per key: a second key never gets the first one's.
TEST_F(ProtectedValuesTest, SubkeysFollowTheKeyTheyAreDerivedFrom) {
    LocalDataKey first{};
    first.fill(1);
    LocalDataKey second{};
    second.fill(2);
    const auto expected = [](const LocalDataKey& key, const std::string& purpose) {
        return purposeKey(Bytes(key.begin(), key.end()), purpose);
    };
    for (const auto* key : {&first, &second, &first, &second}) {
        for (const char* purpose : {"token", "encryption"}) {
            auto subkey = deriveLocalDataSubkey(*key, purpose);
            ASSERT_TRUE(subkey);
            EXPECT_EQ(Bytes(subkey->begin(), subkey->end()), expected(*key, purpose))
                << purpose << " of key " << int((*key)[0]);
        }
    }
}

TEST_F(ProtectedValuesTest, NothingIsProtectedWithoutAKeyAndOnlyWritersCreateOne) {
    startNewProcess();
    keychain->removeItem("co.morvane.Tarvello.local-data", "local-data-key-v1");
    auto context = ProtectedValueContext::applicationSelectionKey;
    EXPECT_EQ(protectedToken(selectionKey, context, false), std::nullopt);
    EXPECT_EQ(sealProtectedValue(selectionKey, context, false), std::nullopt);
    EXPECT_EQ(deriveLocalDataSubkey("encryption", false), std::nullopt);
    EXPECT_EQ(keychain->itemCount(), 0u);

    auto token = protectedToken(selectionKey, context, true);
    ASSERT_TRUE(token);
    auto sealed = sealProtectedValue(selectionKey, context, true);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(keychain->itemCount(), 1u);
    EXPECT_EQ(openProtectedValue(*sealed, context), selectionKey);
}

TEST_F(ProtectedValuesTest, FailedRandomSourceSealsNothing) {
    auto random = std::make_shared<FakeSecureRandom>();
    platform::ScopedServiceOverride<SecureRandom> installed(random);
    random->setFailing(true);
    EXPECT_EQ(sealProtectedValue(selectionKey, ProtectedValueContext::menuCommandKey, false),
              std::nullopt);
}

} // namespace
