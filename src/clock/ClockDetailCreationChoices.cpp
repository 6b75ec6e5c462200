#include "clock/ClockDetailCreationChoices.h"

#include "clock/RawValues.h"

#include <array>

namespace tarvello {

namespace {

using clockdetail::parseRawValueIn;
using clockdetail::rawValueIn;
using std::string_view_literals::operator""sv;

constexpr std::array kinds{ClockDetailCreationKind::event, ClockDetailCreationKind::task};
constexpr std::array kindTexts{"event"sv, "task"sv};

constexpr std::array timings{ClockDetailCreationTiming::timed, ClockDetailCreationTiming::allDay,
                             ClockDetailCreationTiming::dateOnly,
                             ClockDetailCreationTiming::undated};
constexpr std::array timingTexts{"timed"sv, "allDay"sv, "dateOnly"sv, "undated"sv};

constexpr std::array recurrences{
    ClockDetailCreationRecurrence::none, ClockDetailCreationRecurrence::daily,
    ClockDetailCreationRecurrence::weekly, ClockDetailCreationRecurrence::monthly,
    ClockDetailCreationRecurrence::yearly};
constexpr std::array recurrenceTexts{"none"sv, "daily"sv, "weekly"sv, "monthly"sv, "yearly"sv};

static_assert(kinds.size() == kindTexts.size() && timings.size() == timingTexts.size() &&
              recurrences.size() == recurrenceTexts.size());

} // namespace

std::span<const ClockDetailCreationKind> allClockDetailCreationKinds() {
    return kinds;
}

std::span<const ClockDetailCreationTiming> allClockDetailCreationTimings() {
    return timings;
}

std::span<const ClockDetailCreationRecurrence> allClockDetailCreationRecurrences() {
    return recurrences;
}

std::string_view rawValue(ClockDetailCreationKind kind) {
    return rawValueIn(kindTexts, kind);
}

std::string_view rawValue(ClockDetailCreationTiming timing) {
    return rawValueIn(timingTexts, timing);
}

std::string_view rawValue(ClockDetailCreationRecurrence recurrence) {
    return rawValueIn(recurrenceTexts, recurrence);
}

std::optional<ClockDetailCreationKind> clockDetailCreationKindFromRawValue(std::string_view raw) {
    return parseRawValueIn<ClockDetailCreationKind>(kindTexts, raw);
}

std::optional<ClockDetailCreationTiming>
clockDetailCreationTimingFromRawValue(std::string_view raw) {
    return parseRawValueIn<ClockDetailCreationTiming>(timingTexts, raw);
}

std::optional<ClockDetailCreationRecurrence>
clockDetailCreationRecurrenceFromRawValue(std::string_view raw) {
    return parseRawValueIn<ClockDetailCreationRecurrence>(recurrenceTexts, raw);
}

} // namespace tarvello
