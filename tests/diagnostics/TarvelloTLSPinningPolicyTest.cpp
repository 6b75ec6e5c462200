#include "FakeServerTrust.h"

#include "diagnostics/DERReader.h"
#include "diagnostics/TarvelloTLSPinningPolicy.h"
#include "platform/net/TestPki.h"
#include "runtime/MainBundle.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <variant>

using namespace tarvello;
using namespace tarvello::platform;
using namespace tarvello::testing;
using Kind = PinningError::Kind;

namespace {

using Refusal = std::variant<Kind, DERError>;

std::string describe(const std::optional<Refusal>& refusal) {
    if (!refusal) {
        return "accepted";
    }
    if (const auto* kind = std::get_if<Kind>(&*refusal)) {
        return "pinning error " + std::to_string(static_cast<int>(*kind));
    }
    return "DER error " + std::to_string(static_cast<int>(std::get<DERError>(*refusal)));
}

std::optional<Refusal> validate(const TarvelloTLSPinningPolicy& policy, ServerTrust& trust,
                                std::string_view host) {
    try {
        policy.validate(trust, host);
        return std::nullopt;
    } catch (const PinningException& exception) {
        return Refusal{exception.error.kind};
    } catch (const DERException& exception) {
        return Refusal{exception.error};
    }
}

class PinningPolicyTest : public ::testing::Test {
protected:
    TestAuthority authority;
    ServerIdentity server = authority.issueServerIdentity();
    ServerIdentity stranger = authority.issueServerIdentity();
    Bytes leaf = derOf(server.leaf());
    Bytes intermediate = derOf(authority.intermediate.get());
    Bytes root = derOf(authority.root.get());
    Bytes malformed = {0x30, 0x80, 0x00, 0x00};
};

TEST_F(PinningPolicyTest, ValidationTable) {
    TarvelloTLSPinningPolicy policy({"reports.example"}, decodePinnedSPKIs(R"({"hosts": {
            "pinned.example": {"spkiSha256": ["sha256/)" + pinOf(server.key.get()) +
                                                                           R"("]},
            "intermediate.example": {"spkiSha256": [")" + pinOf(authority.intermediateKey.get()) +
                                                                           R"("]},
            "root.example": {"spkiSha256": [")" + pinOf(authority.rootKey.get()) +
                                                                           R"("]},
            "empty.example": {"spkiSha256": []}}})"));
    struct Case {
        const char* name;
        const char* host;
        bool trusted;
        std::vector<Bytes> chain;
        std::optional<Refusal> expected;
    };
    const Case cases[] = {
        {"required host without pins", "reports.example", true, {leaf}, Refusal{Kind::missingPins}},
        {"listed host with an empty list",
         "empty.example",
         true,
         {leaf},
         Refusal{Kind::missingPins}},
        {"pinned but untrusted",
         "pinned.example",
         false,
         {leaf},
         Refusal{Kind::trustEvaluationFailure}},
        {"trusted but unpinned key",
         "pinned.example",
         true,
         {derOf(stranger.leaf()), intermediate, root},
         Refusal{Kind::pinMismatch}},
        {"pinned leaf", "pinned.example", true, {leaf, intermediate, root}, std::nullopt},
        {"pinned intermediate", "intermediate.example", true, {leaf, intermediate}, std::nullopt},
        {"pinned root", "root.example", true, {leaf, intermediate, root}, std::nullopt},
        {"malformed leaf before a pinned intermediate",
         "intermediate.example",
         true,
         {malformed, intermediate},
         Refusal{DERError::invalidEncoding}},
        {"pinned leaf before a malformed certificate",
         "pinned.example",
         true,
         {leaf, malformed},
         std::nullopt},
        {"host case and white space", " PINNED.Example \n", true, {leaf}, std::nullopt},
        {"unknown host", "other.example", true, {leaf}, Refusal{Kind::unpinnedHost}},
        {"empty chain", "pinned.example", true, {}, Refusal{Kind::pinMismatch}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        FakeServerTrust trust;
        trust.trusted = testCase.trusted;
        trust.chain = testCase.chain;
        auto refusal = validate(policy, trust, testCase.host);
        EXPECT_EQ(describe(refusal), describe(testCase.expected));
        if (testCase.expected == Refusal{Kind::unpinnedHost}) {
            EXPECT_EQ(trust.evaluations, 0);
        } else {
            EXPECT_EQ(trust.policyHost, normalizedPinnedHost(testCase.host));
            EXPECT_EQ(trust.evaluations, 1);
        }
    }
}

TEST_F(PinningPolicyTest, TheSystemJudgesFirstAndItsReasonsAreKept) {
    TarvelloTLSPinningPolicy policy({}, {{"pinned.example", {pinOf(server.key.get())}}});
    FakeServerTrust refusedPolicy;
    refusedPolicy.policyStatus = -50;
    refusedPolicy.chain = {leaf};
    try {
        policy.validate(refusedPolicy, "pinned.example");
        FAIL();
    } catch (const PinningException& exception) {
        EXPECT_EQ(exception.error.kind, Kind::trustPolicyFailure);
        EXPECT_EQ(exception.error.policyStatus, -50);
        EXPECT_EQ(refusedPolicy.evaluations, 0);
    }
    FakeServerTrust untrusted;
    untrusted.trusted = false;
    untrusted.chain = {leaf};
    try {
        policy.validate(untrusted, "pinned.example");
        FAIL();
    } catch (const PinningException& exception) {
        EXPECT_EQ(exception.error.kind, Kind::trustEvaluationFailure);
        EXPECT_EQ(exception.error.evaluationError, "certificate expired");
    }
}

TEST(PinnedSPKIsTest, Decoding) {
    EXPECT_EQ(decodePinnedSPKIs(R"({"hosts": {" Pinned.Example\n": {"spkiSha256":
                  ["sha256/AAA=", " BBB= ", "", "sha256/", "  sha256/CCC=  ", "SHA256/DDD="]},
                  "empty.example": {"spkiSha256": []}}, "other": 1})"),
              (PinsByHost{{"pinned.example", {"AAA=", "BBB=", "CCC=", "SHA256/DDD="}},
                          {"empty.example", {}}}));
    // Two names for one host: one list wins whole.
    auto merged = decodePinnedSPKIs(R"({"hosts": {"a.example": {"spkiSha256": ["X"]},
                                                   "A.example": {"spkiSha256": ["Y"]}}})");
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged.begin()->second.size(), 1u);

    for (const char* damaged :
         {"", "not json", "[]", R"({"host": {}})", R"({"hosts": []})",
          R"({"hosts": {"a.example": {}}})", R"({"hosts": {"a.example": {"spkiSha256": "AAA="}}})",
          R"({"hosts": {"a.example": {"spkiSha256": [1]}}})"}) {
        EXPECT_EQ(decodePinnedSPKIs(damaged), PinsByHost{}) << damaged;
    }
}

TEST(PinnedSPKIsTest, TheSharedPolicyReadsTheBundleResource) {
    ScopedServiceOverride<MainBundle> bundle(MainBundle::load(fixturePath("diagnostics/Bundle")));
    ScopedServiceOverride<TarvelloTLSPinningPolicy> fresh(nullptr);
    auto policy = TarvelloTLSPinningPolicy::shared();
    EXPECT_EQ(policy->requiredPinnedHosts(),
              (std::set<std::string>{"reports.morvane.co", "downloads.morvane.co"}));
    EXPECT_EQ(policy->pinsByHost(), (PinsByHost{{"reports.morvane.co",
                                                 {"47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=",
                                                  "qfR4C9wHvLkYqG5hYz5G1W2k2mBG7d0pF3tYQ8pB1nQ="}},
                                                {"downloads.morvane.co", {}}}));
    EXPECT_TRUE(policy->requiresPinning("REPORTS.morvane.co "));
    EXPECT_FALSE(policy->requiresPinning("morvane.co"));

    // Without the resource the two required hosts stay required, with no pins at all.
    MainBundle::serviceSlot().replace(
        std::make_shared<MainBundle>(PropertyDictionary{}, "/nonexistent"));
    TarvelloTLSPinningPolicy::serviceSlot().replace(nullptr);
    EXPECT_TRUE(TarvelloTLSPinningPolicy::shared()->pinsByHost().empty());
    EXPECT_TRUE(TarvelloTLSPinningPolicy::shared()->requiresPinning("downloads.morvane.co"));
}

} // namespace
