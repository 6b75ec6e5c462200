#include "platform/text/CurrentLocale.h"

#include "platform/core/ProcessInfo.h"

#include <memory>
#include <mutex>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace tarvello::platform {

namespace {

std::mutex overrideMutex;
std::optional<std::string> localeOverride;
std::optional<std::string> timeZoneOverride;

std::optional<std::string> readOverride(const std::optional<std::string>& slot) {
    std::lock_guard lock(overrideMutex);
    return slot;
}

std::optional<std::string> exchangeOverride(std::optional<std::string>& slot,
                                            std::optional<std::string> value) {
    std::lock_guard lock(overrideMutex);
    std::swap(slot, value);
    return value;
}

std::optional<std::string> nonEmptyEnvironmentValue(const char* name) {
    auto value = ProcessInfo::current().environmentValue(name);
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}

// The canonical identifier of a zone ICU knows, else none.
std::optional<std::string> knownTimeZone(const std::string& identifier) {
    icu::UnicodeString canonical;
    UBool isSystem = false;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getCanonicalID(icu::UnicodeString::fromUTF8(identifier), canonical, isSystem,
                                  status);
    if (U_FAILURE(status) || !isSystem) {
        return std::nullopt;
    }
    // Keep the spelling asked for ("US/Pacific" stays), as long as it is known.
    return identifier;
}

std::string zoneFromTZ(std::string value) {
    if (!value.empty() && value.front() == ':') {
        value.erase(0, 1);
    }
    if (auto position = value.find("zoneinfo/"); position != std::string::npos) {
        value.erase(0, position + 9);
    }
    return knownTimeZone(value).value_or("UTC");
}

std::string hostTimeZone() {
    static const std::string host = [] {
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
        icu::UnicodeString identifier;
        std::string text;
        if (zone) {
            zone->getID(identifier).toUTF8String(text);
        }
        return knownTimeZone(text).value_or("UTC");
    }();
    return host;
}

} // namespace

std::string localeIdentifierFromPosixName(const std::string& name) {
    std::string identifier = name.substr(0, name.find_first_of(".@"));
    if (identifier.empty() || identifier == "C" || identifier == "POSIX") {
        return "en_US_POSIX";
    }
    return identifier;
}

std::string currentLocaleIdentifier() {
    if (auto pinned = readOverride(localeOverride)) {
        return *pinned;
    }
    auto name = nonEmptyEnvironmentValue("LC_ALL");
    if (!name) {
        name = nonEmptyEnvironmentValue("LANG");
    }
    return localeIdentifierFromPosixName(name.value_or(""));
}

std::string currentTimeZoneIdentifier() {
    if (auto pinned = readOverride(timeZoneOverride)) {
        return *pinned;
    }
    if (auto value = ProcessInfo::current().environmentValue("TZ")) {
        return value->empty() ? "UTC" : zoneFromTZ(*value); // an empty TZ is UTC, as for libc
    }
    return hostTimeZone();
}

ScopedLocaleOverride::ScopedLocaleOverride(std::string localeIdentifier)
    : previous_(exchangeOverride(localeOverride, std::move(localeIdentifier))) {}

ScopedLocaleOverride::~ScopedLocaleOverride() {
    exchangeOverride(localeOverride, previous_);
}

ScopedTimeZoneOverride::ScopedTimeZoneOverride(std::string timeZoneIdentifier)
    : previous_(exchangeOverride(timeZoneOverride, zoneFromTZ(std::move(timeZoneIdentifier)))) {}

ScopedTimeZoneOverride::~ScopedTimeZoneOverride() {
    exchangeOverride(timeZoneOverride, previous_);
}

} // namespace tarvello::platform
