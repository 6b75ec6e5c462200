#pragma once

#include "platform/core/Date.h"
#include "platform/fs/URL.h"
#include "platform/text/UUID.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

inline constexpr const char* activitySignedTextVersion = "tarvello.activity.v1";
inline constexpr const char* activityProductName = "Tarvello";
inline constexpr const char* diagnosticsReportingEnabledKey = "TarvelloDiagnosticsReportingEnabled";

// The user's opt-in: nothing is signed or sent without it.
bool isDiagnosticsReportingEnabled();

struct OperatingSystemVersion {
    int majorVersion = 0;
    int minorVersion = 0;
    int patchVersion = 0;
};

// The running kernel's release, read from the system.
OperatingSystemVersion currentOperatingSystemVersion();
// "Linux 6.1", with ".patch" only when the patch number is above 0.
std::string operatingSystemVersionText(const OperatingSystemVersion& version);

// An internet date-time with or without fractional seconds, or a plain "yyyy-MM-dd" day
// (midnight UTC).
std::optional<platform::Date> parseReleaseDate(std::string_view text);

// The base without its trailing "/"s, then the path with exactly one "/" in front.
std::optional<platform::URL> makeActivityEndpointURL(const platform::URL& base,
                                                     std::string_view path);

// What an event says about the moment it was made and the machine it was made on.
struct ActivityEventEnvironment {
    platform::Date timestamp;
    platform::UUID nonce;
    std::string operatingSystem;

    // Now, a new random nonce and the running system.
    static ActivityEventEnvironment current();
};

// The descriptive fields of an event, exactly as its JSON carries them.
struct ActivityEventFields {
    std::string keyId;
    std::string timestamp;
    std::string nonce;
    std::string releaseChannel;
    std::string event;
    std::string bundleIdentifier;
    std::string appVersion;
    std::string buildVersion;
    std::string appReleaseDate;
    std::string platform;
};

// The twelve lines the installation key signs, joined with line feeds. The reporting server
// verifies exactly these: the opt-in and the report payload are not among them.
std::string makeActivitySignedText(const ActivityEventFields& fields);

// The event of that kind, without its payload, signed with the installation key; nothing when
// the key cannot be loaded or the text cannot be signed.
std::optional<nlohmann::json> makeSignedActivityEvent(std::string_view kind);
std::optional<nlohmann::json> makeSignedActivityEvent(std::string_view kind,
                                                      const ActivityEventEnvironment& environment);

} // namespace tarvello
