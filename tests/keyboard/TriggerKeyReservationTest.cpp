#include "keyboard/TriggerKeyReservation.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTaps.h"
#include "platform/desktop/KeyCodes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarvello::testing {

namespace {

using platform::TapReservedKey;
using platform::EventFlag::control;
using platform::EventFlag::option;
using platform::EventFlag::shift;
namespace KeyCode = platform::KeyCode;

// Taps that remember what was reserved and refuse what another program holds.
class ReservingTaps final : public platform::EventTaps {
public:
    std::shared_ptr<platform::EventTapPort> createTap(platform::EventTapLocation, std::uint64_t,
                                                      platform::EventTapCallback,
                                                      std::uint64_t) override {
        return nullptr;
    }
    std::shared_ptr<platform::EventTapRunLoopSource>
    createRunLoopSource(const std::shared_ptr<platform::EventTapPort>&) override {
        return nullptr;
    }
    std::vector<TapReservedKey> reserveKeys(const std::vector<TapReservedKey>& keys) override {
        requests.push_back(keys);
        std::vector<TapReservedKey> refused;
        std::copy_if(keys.begin(), keys.end(), std::back_inserter(refused), [&](const auto& key) {
            return std::find(heldElsewhere.begin(), heldElsewhere.end(), key) !=
                   heldElsewhere.end();
        });
        return refused;
    }

    std::vector<TapReservedKey> heldElsewhere;
    std::vector<std::vector<TapReservedKey>> requests;
};

TEST(TriggerKeyReservation, ReservesTheTriggersShortcutsOnceAndNamesEachOneTakenElsewhere) {
    LogCapture log;
    ReservingTaps taps;
    taps.heldElsewhere = {{KeyCode::space, option}};
    TriggerKeyReservation reservation;
    KeyboardTapSettings::Values settings;

    reservation.refresh(settings, &taps);
    const std::vector<TapReservedKey> expected{
        {KeyCode::leftBracket, option},  {KeyCode::leftBracket, option | shift},
        {KeyCode::rightBracket, option}, {KeyCode::rightBracket, option | shift},
        {KeyCode::space, option},        {KeyCode::i, control},
        {KeyCode::z, control},
    };
    ASSERT_EQ(taps.requests.size(), 1u);
    EXPECT_EQ(taps.requests.back(), expected);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[EventTap] Alt+Space is taken by another "
                                                    "program; that shortcut is unavailable"});

    // Unchanged settings ask nothing again, and log nothing again.
    EXPECT_TRUE(reservation.isCurrent(settings));
    reservation.refresh(settings, &taps);
    EXPECT_EQ(taps.requests.size(), 1u);
    EXPECT_EQ(log.lines().size(), 1u);

    // Other navigation keys replace the reserved ones.
    settings.itemNavigationShortcut.left = {KeyCode::comma, ","};
    EXPECT_FALSE(reservation.isCurrent(settings));
    reservation.refresh(settings, &taps);
    ASSERT_EQ(taps.requests.size(), 2u);
    EXPECT_EQ(taps.requests.back().front(), (TapReservedKey{KeyCode::comma, option}));

    // Without a trigger its shortcuts swallow nothing; Control-I and Control-Z stay.
    settings.badgeTriggerModifierKey = TarvelloModifierKey::none;
    reservation.refresh(settings, &taps);
    ASSERT_EQ(taps.requests.size(), 3u);
    EXPECT_EQ(taps.requests.back(),
              (std::vector<TapReservedKey>{{KeyCode::i, control}, {KeyCode::z, control}}));

    reservation.release(&taps);
    reservation.release(&taps);
    EXPECT_EQ(taps.requests.size(), 4u);
    EXPECT_FALSE(reservation.isCurrent(settings));

    // Without a desktop nothing is asked, and that is settled too: not asked at every event.
    reservation.refresh(settings, nullptr);
    EXPECT_TRUE(reservation.isCurrent(settings));
}

// A program that held a key may end, as a relaunch's old process does a moment after the new one
// starts: the key is asked for again now and then, and said once when it comes free.
TEST(TriggerKeyReservation, AKeyAnotherProgramHeldIsAskedForAgainUntilItComesFree) {
    LogCapture log;
    ReservingTaps taps;
    taps.heldElsewhere = {{KeyCode::space, option}};
    TriggerKeyReservation reservation;
    KeyboardTapSettings::Values settings;
    reservation.refresh(settings, &taps);
    ASSERT_TRUE(reservation.hasTakenKeys());

    reservation.retryTakenKeys(&taps, 10.0);
    EXPECT_EQ(taps.requests.size(), 2u);
    reservation.retryTakenKeys(&taps, 10.0 + TriggerKeyReservation::retryInterval - 0.1);
    EXPECT_EQ(taps.requests.size(), 2u);

    taps.heldElsewhere.clear();
    reservation.retryTakenKeys(&taps, 10.0 + TriggerKeyReservation::retryInterval);
    ASSERT_EQ(taps.requests.size(), 3u);
    // The whole set is asked for: what is reserved stays reserved.
    EXPECT_EQ(taps.requests.back(), taps.requests.front());
    EXPECT_FALSE(reservation.hasTakenKeys());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "[EventTap] Alt+Space is taken by another program; that shortcut is "
                               "unavailable",
                               "[EventTap] Alt+Space is free again and reserved"}));

    // Nothing taken, nothing asked.
    reservation.retryTakenKeys(&taps, 100.0);
    EXPECT_EQ(taps.requests.size(), 3u);
}

} // namespace

} // namespace tarvello::testing
