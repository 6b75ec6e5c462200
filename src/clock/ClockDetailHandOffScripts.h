#pragma once

#include "platform/core/Date.h"
#include "platform/text/GregorianCalendar.h"

#include <optional>
#include <string>
#include <string_view>

// The texts of the scripts that make Calendar show a day or an event and Reminders a reminder.
namespace tarvello {

// Inside a script's string literal: backslashes doubled first, then quotes escaped.
std::string escapeClockDetailScriptString(std::string_view text);

// None when the calendar cannot split the date.
std::optional<std::string>
makeClockDetailShowDateScript(platform::Date date, const platform::GregorianCalendar& calendar);
std::string makeClockDetailShowEventScript(std::string_view uid);
std::string makeClockDetailShowReminderScript(std::string_view identifier);

} // namespace tarvello
