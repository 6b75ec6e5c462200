#include "clock/ClockDetailHandOffScripts.h"

#include <initializer_list>

namespace tarvello {

namespace {

// Lines joined by single line feeds, none after the last.
std::string joined(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines) {
        if (!text.empty()) {
            text += '\n';
        }
        text += line;
    }
    return text;
}

std::string quoted(std::string_view text) {
    return "\"" + escapeClockDetailScriptString(text) + "\"";
}

} // namespace

std::string escapeClockDetailScriptString(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char character : text) {
        if (character == '\\' || character == '"') {
            escaped += '\\';
        }
        escaped += character;
    }
    return escaped;
}

std::optional<std::string>
makeClockDetailShowDateScript(platform::Date date, const platform::GregorianCalendar& calendar) {
    auto parts = calendar.components(date);
    if (!parts.year || !parts.month || !parts.day || !parts.hour || !parts.minute ||
        !parts.second) {
        return std::nullopt;
    }
    auto seconds = *parts.hour * 3600 + *parts.minute * 60 + *parts.second;
    return joined({
        "tell application \"Calendar\"",
        "    activate",
        "    set targetDate to (current date)",
        "    set year of targetDate to " + std::to_string(*parts.year),
        "    set month of targetDate to " + std::to_string(*parts.month),
        "    set day of targetDate to " + std::to_string(*parts.day),
        "    set time of targetDate to " + std::to_string(seconds),
        "    view calendar at targetDate",
        "    return true",
        "end tell",
    });
}

std::string makeClockDetailShowEventScript(std::string_view uid) {
    return joined({
        "tell application \"Calendar\"",
        "    activate",
        "    repeat with currentCalendar in every calendar",
        "        set matchingEvents to (every event of currentCalendar whose uid is " +
            quoted(uid) + ")",
        "        if (count of matchingEvents) > 0 then",
        "            show item 1 of matchingEvents",
        "            return true",
        "        end if",
        "    end repeat",
        "    return false",
        "end tell",
    });
}

std::string makeClockDetailShowReminderScript(std::string_view identifier) {
    return joined({
        "tell application \"Reminders\"",
        "    activate",
        "    show reminder id " + quoted(identifier),
        "    return true",
        "end tell",
    });
}

} // namespace tarvello
