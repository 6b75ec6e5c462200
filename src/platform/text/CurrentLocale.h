#pragma once

#include <optional>
#include <string>

namespace tarvello::platform {

// The locale and time zone that the text and date services use when none is given. Read anew
// on every call: an override first, else the environment (LC_ALL, then LANG; TZ), so a change
// takes effect at once. No locale in the environment, or "C"/"POSIX", means "en_US_POSIX"; no
// TZ means the host's zone; an empty TZ, or a zone the time-zone database does not know, means
// "UTC".
std::string currentLocaleIdentifier();   // ICU form, e.g. "de_DE"
std::string currentTimeZoneIdentifier(); // e.g. "Europe/Berlin"

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" -> "en_US_POSIX".
std::string localeIdentifierFromPosixName(const std::string& name);

// Pins the current locale for its lifetime, process-wide (all threads); nests.
class ScopedLocaleOverride final {
public:
    explicit ScopedLocaleOverride(std::string localeIdentifier);
    ~ScopedLocaleOverride();
    ScopedLocaleOverride(const ScopedLocaleOverride&) = delete;
    ScopedLocaleOverride& operator=(const ScopedLocaleOverride&) = delete;

private:
    std::optional<std::string> previous_;
};

// Pins the current time zone for its lifetime, process-wide (all threads); nests. An unknown
// zone pins "UTC".
class ScopedTimeZoneOverride final {
public:
    explicit ScopedTimeZoneOverride(std::string timeZoneIdentifier);
    ~ScopedTimeZoneOverride();
    ScopedTimeZoneOverride(const ScopedTimeZoneOverride&) = delete;
    ScopedTimeZoneOverride& operator=(const ScopedTimeZoneOverride&) = delete;

private:
    std::optional<std::string> previous_;
};

} // namespace tarvello::platform
