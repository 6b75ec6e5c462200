#include "KeychainFixture.h"

#include "platform/core/RealScheduler.h"
#include "support/RealWaits.h"

#include <stdexcept>
#include <thread>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::KeychainFixture;

namespace {

constexpr const char* couldNotStart =
    "[Keychain] SecItemCopyMatching could not start within 0.8s; the active operation may "
    "recover later.";
constexpr const char* wasUnavailable =
    "[Keychain] SecItemCopyMatching was unavailable after 0.8s; a later retry may recover.";

class KeychainOperationAdmissionTest : public KeychainFixture {
protected:
    TarvelloKeychainOperationAdmission& gate = *TarvelloKeychainOperationAdmission::shared();

    struct Answer {
        KeychainReadResult result;
        double at = 0;
    };

    // A read whose operation answers `status` and records that it ran.
    KeychainReadResult read(KeychainStatus status = 0, Bytes data = {1, 2, 3}) {
        return TarvelloKeychainOperationAdmission::copyMatching(
            "SecItemCopyMatching", KeychainResultCode::notAvailable, std::nullopt,
            [this, status, data] {
                ++operationsRun;
                return KeychainReadResult{status, data};
            });
    }

    // Starts a caller on its own queue after `delay`; its answer lands in `answer`.
    void callLater(DispatchQueue queue, double delay, Answer& answer, KeychainStatus status) {
        queue.asyncAfter(delay, [this, &answer, status] {
            answer.result = read(status);
            answer.at = secondsSince(start);
        });
    }

    std::uint64_t start = now();
    int operationsRun = 0;
};

TEST_F(KeychainOperationAdmissionTest, TokensCountFromOneAndOnlyTheActiveTokenReleases) {
    EXPECT_EQ(gate.begin(0.8).token, 1);
    EXPECT_FALSE(gate.finish(2));
    EXPECT_TRUE(gate.finish(1));
    EXPECT_FALSE(gate.finish(1));
    EXPECT_EQ(gate.begin(0.8).token, 2);

    // A timed-out wait takes no token and ends at its deadline.
    auto waited = gate.begin(0.8);
    EXPECT_TRUE(waited.timedOut);
    EXPECT_EQ(waited.token, 0);
    EXPECT_DOUBLE_EQ(secondsSince(start), 0.8);

    // A negative timeout is no timeout: held gate, immediate answer.
    EXPECT_TRUE(gate.begin(-1).timedOut);
    EXPECT_DOUBLE_EQ(secondsSince(start), 0.8);
    EXPECT_TRUE(gate.finish(2));
    EXPECT_EQ(gate.begin(-1).token, 3);
}

TEST_F(KeychainOperationAdmissionTest, PassesTheOperationsResultThroughUnchanged) {
    EXPECT_EQ(read(0, {9, 9}), (KeychainReadResult{0, Bytes{9, 9}}));
    EXPECT_EQ(read(KeychainResultCode::itemNotFound, {}),
              (KeychainReadResult{KeychainResultCode::itemNotFound, Bytes{}}));
    EXPECT_EQ(
        TarvelloKeychainOperationAdmission::addItem("SecItemAdd", -25291, [] { return -25299; }),
        -25299);
    EXPECT_EQ(operationsRun, 2);
    EXPECT_TRUE(env.log().lines().empty());
    EXPECT_EQ(gate.begin(0).token, 4);
}

TEST_F(KeychainOperationAdmissionTest, AThrowingOperationGivesTheFallbackAndFreesTheGate) {
    auto status = TarvelloKeychainOperationAdmission::addItem(
        "SecItemAdd", -25291, []() -> KeychainStatus { throw std::runtime_error("broken"); });
    EXPECT_EQ(status, -25291);
    EXPECT_EQ(gate.begin(0).token, 2);
}

TEST_F(KeychainOperationAdmissionTest, TwoCallersAtOnceRunOneAfterTheOther) {
    Answer first, second;
    callLater(DispatchQueue("first-caller"), 0, first, 0);
    callLater(DispatchQueue("second-caller"), 0, second, KeychainResultCode::itemNotFound);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(first.result.status, 0);
    EXPECT_EQ(second.result.status, KeychainResultCode::itemNotFound);
    EXPECT_EQ(operationsRun, 2);
    EXPECT_TRUE(env.log().lines().empty());
    EXPECT_EQ(gate.begin(0).token, 3);
}

TEST_F(KeychainOperationAdmissionTest, SlowOperationGivesTheFallbackAfterTheDeadline) {
    hangKeychain();
    auto result = read();
    EXPECT_EQ(result, (KeychainReadResult{KeychainResultCode::notAvailable, std::nullopt}));
    EXPECT_DOUBLE_EQ(secondsSince(start), 0.8);
    EXPECT_EQ(env.log().lines(), std::vector<std::string>{wasUnavailable});

    // The operation finishes later: its result goes nowhere and the gate opens again.
    env.scheduler().release(keychainQueue());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(operationsRun, 1);
    EXPECT_EQ(read(0, {7}).data, Bytes{7});
    EXPECT_EQ(env.log().lines().size(), 1u);
}

// The slow operation finishes at 1.0 s. A caller arriving at 0.5 s is still within its own
// deadline (1.3 s) and is admitted then; one arriving with the first gives up at 0.8 s.
TEST_F(KeychainOperationAdmissionTest, WaitersAreAdmittedWhenTheSlowOperationFinishes) {
    hangKeychain();
    DispatchQueue("slow-operation-finishes").asyncAfter(1.0, [this] {
        env.scheduler().release(keychainQueue());
    });
    Answer slow, patient;
    callLater(DispatchQueue("slow-caller"), 0, slow, 0);
    callLater(DispatchQueue("patient-caller"), 0.5, patient, 0);
    env.scheduler().advance(2);

    EXPECT_EQ(slow.result.status, KeychainResultCode::notAvailable);
    EXPECT_EQ(patient.result, (KeychainReadResult{0, Bytes{1, 2, 3}}));
    EXPECT_DOUBLE_EQ(patient.at, 1.0);
    EXPECT_EQ(env.log().lines(), std::vector<std::string>{wasUnavailable});
    EXPECT_EQ(gate.begin(0).token, 3);
}

TEST_F(KeychainOperationAdmissionTest, CallerArrivingWithTheSlowOneGivesUpAtTheDeadline) {
    hangKeychain();
    DispatchQueue("slow-operation-finishes").asyncAfter(1.0, [this] {
        env.scheduler().release(keychainQueue());
    });
    Answer slow, impatient;
    callLater(DispatchQueue("slow-caller"), 0, slow, 0);
    callLater(DispatchQueue("impatient-caller"), 0, impatient, 0);
    env.scheduler().advance(2);

    EXPECT_EQ(slow.result.status, KeychainResultCode::notAvailable);
    EXPECT_DOUBLE_EQ(slow.at, 0.8);
    EXPECT_EQ(impatient.result.status, KeychainResultCode::notAvailable);
    EXPECT_DOUBLE_EQ(impatient.at, 0.8);
    // Both give up at the same moment; the one that began waiting first goes on first.
    EXPECT_EQ(env.log().lines(), (std::vector<std::string>{wasUnavailable, couldNotStart}));
    EXPECT_EQ(operationsRun, 1);
}

TEST_F(KeychainOperationAdmissionTest, AnOperationThatNeverReturnsBlocksEveryLaterCall) {
    hangKeychain();
    for (int call = 1; call <= 3; ++call) {
        auto before = now();
        EXPECT_EQ(read().status, KeychainResultCode::notAvailable);
        EXPECT_DOUBLE_EQ(secondsSince(before), 0.8);
    }
    EXPECT_EQ(env.log().lines(),
              (std::vector<std::string>{wasUnavailable, couldNotStart, couldNotStart}));
    // Nothing more was sent to the keychain.
    EXPECT_EQ(env.scheduler().pendingTaskCount(keychainQueue()), 1u);
    EXPECT_EQ(operationsRun, 0);
}

// On real threads: callers from several threads at once never overlap in the keychain, and
// each gets its own answer.
TEST_F(KeychainOperationAdmissionTest, RealThreadsNeverOverlapInTheKeychain) {
    ScopedScheduler real(std::make_shared<RealScheduler>());
    keychain->setLatency(0.02);
    for (int index = 0; index < 4; ++index) {
        keychain->setItem("service", "account-" + std::to_string(index),
                          Bytes{static_cast<std::uint8_t>(index)});
    }
    std::vector<KeychainReadResult> results(4);
    tarvello::testing::RealThreads threads;
    for (int index = 0; index < 4; ++index) {
        threads.start([&, index] {
            KeychainQuery query;
            query.service = "service";
            query.account = "account-" + std::to_string(index);
            query.returnData = true;
            results[index] = TarvelloKeychainOperationAdmission::copyMatching(
                "SecItemCopyMatching", -25291, std::nullopt,
                [this, query] { return keychain->copyMatching(query); });
        });
    }
    threads.joinAll("callers on real threads");
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(results[index].data, Bytes{static_cast<std::uint8_t>(index)});
    }
    EXPECT_EQ(keychain->maximumConcurrentCalls(), 1);
    EXPECT_EQ(gate.begin(0).token, 5);
}

// On real threads, with a short deadline: a keychain that blocks costs each caller one deadline,
// and its late answer frees the gate for the next caller.
TEST_F(KeychainOperationAdmissionTest, RealThreadsGetTheFallbackFromABlockedKeychain) {
    ScopedScheduler real(std::make_shared<RealScheduler>());
    TarvelloKeychainOperationAdmission::serviceSlot().replace(
        std::make_shared<TarvelloKeychainOperationAdmission>(0.05));
    keychain->setItem("service", "account", Bytes{4});
    KeychainQuery query;
    query.service = "service";
    query.account = "account";
    query.returnData = true;
    auto call = [&] {
        return TarvelloKeychainOperationAdmission::copyMatching(
            "SecItemCopyMatching", -25291, std::nullopt,
            [this, query] { return keychain->copyMatching(query); });
    };

    keychain->pause();
    EXPECT_EQ(call().status, -25291);
    EXPECT_EQ(call().status, -25291);
    keychain->resume();
    KeychainReadResult answer{-1, std::nullopt};
    for (int attempt = 0; attempt < 100 && answer.status != 0; ++attempt) {
        answer = call(); // the blocked call may still be finishing
    }
    EXPECT_EQ(answer.data, Bytes{4});
    auto lines = env.log().lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[Keychain] SecItemCopyMatching was unavailable after 0.05s; a later "
                        "retry may recover.");
    EXPECT_EQ(lines[1], "[Keychain] SecItemCopyMatching could not start within 0.05s; the active "
                        "operation may recover later.");
}

} // namespace
