#pragma once

#include "platform/core/Date.h"

#include <string>

namespace tarvello {

// The fixed "now" of demo mode: 2026-04-21 09:41:00 in the Gregorian calendar and the current
// time zone, computed once per process on first use.
platform::Date initDemoReferenceDate();

// The same instant in a given time zone; the fallback instant when the calendar cannot make it.
platform::Date demoReferenceDateInTimeZone(const std::string& timeZoneIdentifier);

inline constexpr platform::Date fallbackDemoReferenceDate{798200460};

} // namespace tarvello
