#pragma once

#include "foundation/TarvelloModifierKey.h"

#include <cstdint>
#include <optional>
#include <set>

namespace tarvello {

// Timestamps are the events' own, in nanoseconds of uptime.
using EventTimestamp = std::uint64_t;

// The longest press of a trigger that still counts as a tap, inclusive.
inline constexpr EventTimestamp maxModifierTapDuration = 200'000'000;

enum class ModifierKeyChange { down, up, unchanged };

// One modifier trigger's press: which of its keys are held, since when, and whether nothing
// else joined in. Tap thread only.
struct IsolatedModifierPressTracker {
    std::set<std::uint16_t> pressedKeyCodes;
    std::optional<EventTimestamp> pressStartedAt;
    bool isPressIsolated = false;
    std::optional<std::uint64_t> routingGeneration;

    // A flags-changed event of a modifier key toggles it; the event's flags are not consulted.
    ModifierKeyChange recordKeyChange(std::uint16_t keyCode, TarvelloModifierKey setting);
    std::optional<EventTimestamp> isolatedPressDuration(EventTimestamp now,
                                                        std::uint64_t generation) const;
    void begin(EventTimestamp now, std::uint64_t generation);
    // A held press stamped with an older generation joins the current one when it began after
    // the frontmost application became frontmost: only the stamp lagged the desktop.
    void followRouting(std::uint64_t generation, std::optional<EventTimestamp> frontmostSince);
    // Start, isolation and generation cleared; the held keys stay.
    void endPress();
    void reset() { *this = {}; }
};

// The Launcher trigger held and the badge trigger tapped within 0.2 s.
struct LauncherBadgeShortcutRecognizer {
    static constexpr EventTimestamp maxPressDuration = maxModifierTapDuration;

    std::optional<EventTimestamp> launcherPressedAt;
    std::optional<EventTimestamp> badgeTriggerPressedAt;
    bool isArmed = false;

    // True when it armed.
    bool badgeTriggerPressed(EventTimestamp now, bool isLauncherPressIsolated);
    // True when the combination completed.
    bool completeBadgeTriggerRelease(EventTimestamp now);
    void reset() { *this = {}; }
};

// The Space press cycle of the badge layer, opened at a Space key-down with the badge trigger
// held.
struct BadgeTriggerSpaceShortcutState {
    enum class ActiveCycleDisposition { owned, passThrough };
    enum class Result { notInCycle, owned, passThrough };

    std::optional<ActiveCycleDisposition> activeCycleDisposition;

    Result handleSpaceKeyEvent(std::uint32_t eventType, std::uint16_t keyCode, bool isRepeat);
};

// Whether a press began after the frontmost application became frontmost, by event time: then
// it was made under that application, whatever routing generation it was stamped with.
bool beganUnderFrontmost(std::optional<EventTimestamp> pressedAt,
                         std::optional<EventTimestamp> frontmostSince);

bool isModifierKeyCode(std::uint16_t keyCode);

// The event flag a trigger's modifier sets; 0 for `none`.
std::uint64_t modifierFlag(TarvelloModifierKey key);

// Keys the Launcher panel keeps for itself while its badges show.
bool isLauncherPanelNavigationKey(std::uint16_t keyCode, std::uint64_t flags);

} // namespace tarvello
