#include "MainBundleScope.h"

#include "diagnostics/ActivityEvent.h"
#include "diagnostics/InstallationSigningKey.h"
#include "platform/security/Base64.h"
#include "storage/KeychainFixture.h"
#include "support/TestPaths.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using namespace tarvello::testing;
using Operation = FakeKeychain::Operation;
using Code = KeychainResultCode;

namespace tarvello::testing {

bool verifiesWithOpenSsl(const Bytes& publicKey, const Bytes& signature, std::string_view message) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    return key && context &&
           EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

} // namespace tarvello::testing

namespace {

const std::string service = "co.morvane.Tarvello";
const std::string account = "installation-signing-private-key";

Bytes fromHex(std::string_view text) {
    Bytes bytes;
    for (std::size_t index = 0; index + 1 < text.size(); index += 2) {
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(text.substr(index, 2)), nullptr, 16)));
    }
    return bytes;
}

class ActivityEventTest : public KeychainFixture {
protected:
    ActivityEventTest() { env.defaults().set(diagnosticsReportingEnabledKey, true); }

    static ActivityEventEnvironment fixedEnvironment() {
        return {Date::fromUnixTime(1741944413),
                *UUID::parse("3F2504E0-4F89-41D3-9A0C-0305E82C3301"), "Linux 6.1"};
    }

    std::optional<Bytes> storedKey() const { return keychain->item(service, account); }

    MainBundleScope bundle;
};

TEST_F(ActivityEventTest, GoldenSignedEvent) {
    // RFC 8032's first test key, stored as this installation's.
    keychain->setItem(service, account,
                      fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60"));
    bundle.replace({{"CFBundleShortVersionString", "1.2"},
                    {"CFBundleVersion", "$(CURRENT_PROJECT_VERSION)"},
                    {"QVReleaseDate", "2025-03-01"}});

    auto event = makeSignedActivityEvent("diagnostic", fixedEnvironment());
    ASSERT_TRUE(event);
    const std::string keyId = "21fe31dfa154a261626bf854046fd2271b7bed4b6abe45aa58877ef47f9721b9";
    const std::string signedText = "tarvello.activity.v1\n" + keyId +
                                   "\n2025-03-14T09:26:53Z\n3F2504E0-4F89-41D3-9A0C-0305E82C3301\n"
                                   "Tarvello\nbeta\ndiagnostic\nco.morvane.Tarvello\n1.2\n0\n"
                                   "2025-03-01T00:00:00Z\nLinux 6.1";
    // Made with the openssl command from the same key and text.
    const std::string signature =
        "e+MYBWn/jTWEL3bKDWgLBHKLDPR3dXWk0Agpgj/s+gNepiacDrAPGiaADZZydaUdqXviFOqU3Jy3v9RGUjd5CA==";
    EXPECT_EQ(*event, nlohmann::json::parse(R"({
        "product": "Tarvello", "releaseChannel": "beta", "event": "diagnostic",
        "bundleIdentifier": "co.morvane.Tarvello", "appVersion": "1.2", "buildVersion": "0",
        "appReleaseDate": "2025-03-01T00:00:00Z", "machine": {"platform": "Linux 6.1"},
        "clientKey": {"algorithm": "ed25519", "keyId": ")" +
                                            keyId + R"(",
            "publicKey": "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=",
            "timestamp": "2025-03-14T09:26:53Z", "nonce": "3F2504E0-4F89-41D3-9A0C-0305E82C3301",
            "signature": ")" + signature + R"("},
        "reportingOptIn": true})"));

    ActivityEventFields fields{keyId,
                               "2025-03-14T09:26:53Z",
                               "3F2504E0-4F89-41D3-9A0C-0305E82C3301",
                               "beta",
                               "diagnostic",
                               "co.morvane.Tarvello",
                               "1.2",
                               "0",
                               "2025-03-01T00:00:00Z",
                               "Linux 6.1"};
    EXPECT_EQ(makeActivitySignedText(fields), signedText);
    EXPECT_TRUE(verifiesWithOpenSsl(
        fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"),
        *base64Decoded(signature), signedText));

    // The opt-in is stated only while the setting is on; the signed text never carries it.
    env.defaults().set(diagnosticsReportingEnabledKey, false);
    auto quiet = makeSignedActivityEvent("diagnostic", fixedEnvironment());
    EXPECT_FALSE(quiet->contains("reportingOptIn"));
    EXPECT_EQ((*quiet)["clientKey"]["signature"], signature);
}

TEST_F(ActivityEventTest, TheFirstEventCreatesTheKeyAndLaterEventsKeepIt) {
    EXPECT_FALSE(storedKey());
    auto first = makeSignedActivityEvent("debug");
    ASSERT_TRUE(first);
    ASSERT_TRUE(storedKey());
    EXPECT_EQ(storedKey()->size(), 32u);

    auto add = keychain->calls()[1];
    EXPECT_EQ(add.operation, Operation::add);
    EXPECT_EQ(add.query.service, service);
    EXPECT_EQ(add.query.account, account);
    EXPECT_EQ(add.query.synchronizable, false);
    EXPECT_EQ(add.query.accessible, KeychainAccessibility::whenUnlockedThisDeviceOnly);
    for (const auto& call : keychain->calls()) {
        ASSERT_TRUE(call.query.authenticationContext);
        EXPECT_TRUE(call.query.authenticationContext->interactionNotAllowed);
    }

    // Same second, same key: a new nonce and so a new signature.
    auto second = makeSignedActivityEvent("debug");
    ASSERT_TRUE(second);
    const auto& key1 = (*first)["clientKey"];
    const auto& key2 = (*second)["clientKey"];
    EXPECT_EQ(key1["keyId"], key2["keyId"]);
    EXPECT_EQ(key1["publicKey"], key2["publicKey"]);
    EXPECT_EQ(key1["timestamp"], key2["timestamp"]);
    EXPECT_NE(key1["nonce"], key2["nonce"]);
    EXPECT_NE(key1["signature"], key2["signature"]);
    EXPECT_EQ(keychain->callCount(Operation::add), 1u);

    EXPECT_EQ(key2["keyId"].get<std::string>().size(), 64u);
    EXPECT_EQ(key2["publicKey"].get<std::string>().size(), 44u);
    EXPECT_EQ(key2["signature"].get<std::string>().size(), 88u);
    EXPECT_EQ(key2["nonce"].get<std::string>().size(), 36u);
    EXPECT_EQ(key2["timestamp"].get<std::string>().size(), 20u);
}

TEST_F(ActivityEventTest, AStoredKeyOfTheWrongSizeGivesNoEventAndIsReplacedNextTime) {
    struct Case {
        const char* name;
        Bytes stored;
        const char* reason;
    };
    const Case cases[] = {
        {"too short", Bytes(31, 7), "it holds 31 bytes instead of 32"},
        {"too long", Bytes(64, 7), "it holds 64 bytes instead of 32"},
        {"empty", Bytes(), "it holds 0 bytes instead of 32"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        keychain->setItem(service, account, testCase.stored);
        auto adds = keychain->callCount(Operation::add);
        EXPECT_FALSE(makeSignedActivityEvent("diagnostic"));
        EXPECT_FALSE(storedKey());
        EXPECT_EQ(keychain->callCount(Operation::add), adds);
        EXPECT_TRUE(env.log().contains(
            std::string("[Diagnostics] removed the stored installation signing key because ") +
            testCase.reason + "; the next report creates a new one"));

        // The next report starts the installation over instead of staying silent for good.
        auto event = makeSignedActivityEvent("diagnostic");
        ASSERT_TRUE(event);
        ASSERT_TRUE(storedKey());
        EXPECT_EQ(storedKey()->size(), 32u);
        auto created = Ed25519PrivateKey::fromRawRepresentation(*storedKey());
        EXPECT_EQ((*event)["clientKey"]["publicKey"],
                  base64Encoded(created->publicKeyRawRepresentation()));
        keychain->removeItem(service, account);
    }
}

TEST_F(ActivityEventTest, KeychainTroubleGivesNoEventAndKeepsTheIdentity) {
    auto valid = Bytes(32, 9);
    auto identity = base64Encoded(
        Ed25519PrivateKey::fromRawRepresentation(valid)->publicKeyRawRepresentation());
    struct Case {
        const char* name;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"unavailable",
         [&] { keychain->enqueueStatus(Operation::copyMatching, Code::notAvailable); }},
        {"admission timed out", [&] { hangKeychain(); }},
        {"read without data",
         [&] {
             keychain->enqueueResult(Operation::copyMatching, {Code::success, std::nullopt});
         }},
        {"one decode error",
         [&] { keychain->enqueueStatus(Operation::copyMatching, Code::decodeError); }},
        {"input/output error",
         [&] { keychain->enqueueStatus(Operation::copyMatching, Code::ioError); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        keychain->setItem(service, account, valid);
        testCase.script();
        EXPECT_FALSE(makeSignedActivityEvent("debug"));
        env.scheduler().release(keychainQueue());
        env.scheduler().runUntilIdle();
        EXPECT_EQ(storedKey(), valid);
        EXPECT_EQ(keychain->callCount(Operation::deleteItem), 0u);

        // The next good read signs as the same installation.
        auto event = makeSignedActivityEvent("debug");
        ASSERT_TRUE(event);
        EXPECT_EQ((*event)["clientKey"]["publicKey"], identity);
    }
    EXPECT_FALSE(env.log().contains("[Diagnostics]"));
}

TEST_F(ActivityEventTest, CreatingTheKeyRacesAndFailures) {
    // Another writer stored its key between our read and our add: that key is used.
    auto theirs = Bytes(32, 3);
    keychain->enqueueStatus(Operation::copyMatching, Code::itemNotFound);
    keychain->setItem(service, account, theirs);
    auto event = makeSignedActivityEvent("debug");
    ASSERT_TRUE(event);
    auto expectedKey = Ed25519PrivateKey::fromRawRepresentation(theirs);
    EXPECT_EQ((*event)["clientKey"]["publicKey"],
              base64Encoded(expectedKey->publicKeyRawRepresentation()));
    EXPECT_EQ(storedKey(), theirs);

    keychain->removeItem(service, account);
    keychain->enqueueStatus(Operation::add, Code::ioError);
    EXPECT_FALSE(makeSignedActivityEvent("debug"));
    EXPECT_FALSE(storedKey());
}

TEST(InfoPlistTest, StringsAbsentWhenEmptyOrAPlaceholder) {
    MainBundleScope bundle({{"Plain", "1.2"},
                            {"Padded", "  1.2\n"},
                            {"Blank", " \t\n"},
                            {"Placeholder", "$(MARKETING_VERSION)"},
                            {"PaddedPlaceholder", " $(X) "},
                            {"HalfPlaceholder", "$(X"},
                            {"Number", 12}});
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"Plain", "1.2"},
        {"Padded", "1.2"},
        {"Blank", std::nullopt},
        {"Placeholder", std::nullopt},
        {"PaddedPlaceholder", std::nullopt},
        {"HalfPlaceholder", "$(X"},
        {"Number", std::nullopt},
        {"Missing", std::nullopt},
    };
    for (const auto& [key, expected] : cases) {
        EXPECT_EQ(infoPlistString(key), expected) << key;
    }
    EXPECT_EQ(installationBundleIdentifier(), "co.morvane.Tarvello");
    bundle.replace({{"CFBundleIdentifier", "co.morvane.Tarvello.Beta"}});
    EXPECT_EQ(installationBundleIdentifier(), "co.morvane.Tarvello.Beta");

    // A bundle folder on disk.
    MainBundle::serviceSlot().replace(MainBundle::load(fixturePath("diagnostics/Bundle")));
    EXPECT_EQ(installationBundleIdentifier(), "co.morvane.Tarvello.Fixture");
    EXPECT_EQ(infoPlistString("CFBundleShortVersionString"), "2.4");
    EXPECT_EQ(infoPlistString("CFBundleVersion"), std::nullopt);
    EXPECT_EQ(infoPlistString("QVReleaseChannel"), std::nullopt);
    EXPECT_EQ(infoPlistString("QVReleaseDate"), std::nullopt);
    EXPECT_TRUE(MainBundle::main().pathForResource("TarvelloPinnedSPKIs", "json"));
    EXPECT_FALSE(MainBundle::main().pathForResource("Missing", "json"));
}

TEST(ActivityTextTest, ReleaseDates) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"2025-03-01", 1740787200},
        {"2025-03-01T12:30:00Z", 1740832200},
        {"2025-03-01T12:30:00.250Z", 1740832200.25},
        {"2025-03-01T14:30:00+02:00", 1740832200},
        {"2025-03-01T12:30:00.5+00:00", 1740832200.5},
        {"2025-02-30", std::nullopt},
        {"March 1, 2025", std::nullopt},
        {"2025-03-01T12:30:00.Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        auto date = parseReleaseDate(text);
        ASSERT_EQ(date.has_value(), expected.has_value()) << text;
        if (date) {
            EXPECT_DOUBLE_EQ(date->unixTime(), *expected) << text;
        }
    }
}

TEST(ActivityTextTest, OperatingSystemVersions) {
    EXPECT_EQ(operatingSystemVersionText({15, 0, 0}), "Linux 15.0");
    EXPECT_EQ(operatingSystemVersionText({14, 5, 0}), "Linux 14.5");
    EXPECT_EQ(operatingSystemVersionText({14, 5, 1}), "Linux 14.5.1");
    EXPECT_GT(currentOperatingSystemVersion().majorVersion, 0);
}

TEST(ActivityTextTest, EndpointURLs) {
    const std::tuple<const char*, const char*, std::optional<std::string>> cases[] = {
        {"https://reports.example", "/v1/activity", "https://reports.example/v1/activity"},
        {"https://reports.example//", "/v1/activity", "https://reports.example/v1/activity"},
        {"https://reports.example/api/", "v1/activity", "https://reports.example/api/v1/activity"},
        {"https://reports.example:8443/", "/v1/activity",
         "https://reports.example:8443/v1/activity"},
        {"https://reports.example/", "/v1 activity", std::nullopt},
    };
    for (const auto& [base, path, expected] : cases) {
        auto url = makeActivityEndpointURL(*URL::parse(base), path);
        EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, expected) << base;
    }
}

} // namespace
