#include "platform/desktop/InstanceMessages.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

InstanceMessage sample() {
    return {"co.example.request",
            "co.morvane.Tarvello",
            {{"pid", std::int64_t{4242}},
             {"start", std::int64_t{1'700'000'000'123'456}},
             {"ratio", 0.5},
             {"flag", true},
             {"identifier", std::string("0E4F9C2A-3B5D-4E7F-8A9B-1C2D3E4F5A6B")}}};
}

TEST(InstanceMessages, TheWireFormKeepsEveryTypedValue) {
    auto text = encodeInstanceMessage(sample());
    ASSERT_TRUE(text);
    EXPECT_EQ(decodeInstanceMessage(*text), sample());

    auto withoutObject = sample();
    withoutObject.object.reset();
    EXPECT_EQ(decodeInstanceMessage(*encodeInstanceMessage(withoutObject)), withoutObject);
}

TEST(InstanceMessages, OversizedAndMalformedMessagesAreRefused) {
    auto large = sample();
    large.userInfo["padding"] = std::string(maximumInstanceMessageSize, 'x');
    EXPECT_EQ(encodeInstanceMessage(large), std::nullopt);
    EXPECT_EQ(decodeInstanceMessage(R"({"name":"n","userInfo":{"p":")" +
                                    std::string(maximumInstanceMessageSize, 'x') + "\"}}"),
              std::nullopt);
    for (const char* text : {"", "{", "[]", "3", R"({"userInfo":{}})", R"({"name":"n"})",
                             R"({"name":1,"userInfo":{}})", R"({"name":"n","userInfo":[]})",
                             R"({"name":"n","object":5,"userInfo":{}})"}) {
        EXPECT_EQ(decodeInstanceMessage(text), std::nullopt) << text;
    }
    // Values of other kinds are left out, so the receiver finds them missing.
    auto decoded = decodeInstanceMessage(
        R"({"name":"n","userInfo":{"a":null,"b":[1],"c":{},"d":18446744073709551615,"e":7}})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->userInfo,
              (std::map<std::string, InstanceMessageValue>{{"e", std::int64_t{7}}}));
}

TEST(InstanceMessages, TheInProcessBusDeliversByNameAndObjectOnTheMainQueue) {
    TestEnvironment env;
    auto bus = std::make_shared<InProcessInstanceBus>();
    std::vector<InstanceMessage> heard;
    auto token = bus->observe(1, "co.example.request", "co.morvane.Tarvello",
                              [&](const InstanceMessage& message) { heard.push_back(message); });
    bus->post(1, sample());
    auto foreign = sample();
    foreign.object = "org.example.Other";
    bus->post(1, foreign);
    EXPECT_TRUE(heard.empty());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(heard, std::vector<InstanceMessage>{sample()});

    bus->post(1, sample());
    token.reset();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(heard.size(), 1u);
}

} // namespace
