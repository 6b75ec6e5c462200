#include "diagnostics/ActivityEvent.h"

#include "diagnostics/InstallationSigningKey.h"
#include "platform/core/Clock.h"
#include "platform/core/Hexadecimal.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/UserDefaults.h"
#include "platform/security/Base64.h"
#include "platform/security/Hashing.h"
#include "platform/text/DateFormatter.h"
#include "platform/text/ISO8601.h"
#include "runtime/MainBundle.h"

#include <charconv>

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace tarvello {

using namespace platform;

namespace {

// ".123" between the seconds and the zone: the date without it, and the fraction.
std::optional<Date> dateWithFractionalSeconds(std::string_view text) {
    constexpr std::size_t secondsEnd = 19; // "yyyy-MM-ddTHH:mm:ss"
    if (text.size() <= secondsEnd + 1 || text[secondsEnd] != '.') {
        return std::nullopt;
    }
    auto digitsEnd = secondsEnd + 1;
    while (digitsEnd < text.size() && std::isdigit(static_cast<unsigned char>(text[digitsEnd]))) {
        ++digitsEnd;
    }
    if (digitsEnd == secondsEnd + 1) {
        return std::nullopt;
    }
    auto whole = std::string(text.substr(0, secondsEnd)) + std::string(text.substr(digitsEnd));
    auto date = dateFromISO8601(whole);
    if (!date) {
        return std::nullopt;
    }
    // from_chars, unlike strtod, ignores the locale the window toolkit sets (a decimal comma).
    auto digits = "0" + std::string(text.substr(secondsEnd, digitsEnd - secondsEnd));
    double fraction = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), fraction);
    return date->addingSeconds(fraction);
}

std::string infoText(std::string_view key, std::string_view fallback) {
    auto value = infoPlistString(key);
    return value ? *value : std::string(fallback);
}

} // namespace

bool isDiagnosticsReportingEnabled() {
    return UserDefaults::standard().boolForKey(diagnosticsReportingEnabledKey);
}

OperatingSystemVersion currentOperatingSystemVersion() {
    OperatingSystemVersion version;
    auto release = ProcessInfo::kernelRelease();
    if (!release) {
        return version;
    }
    // "6.1.0-18-amd64": the leading numbers only.
    const char* cursor = release->c_str();
    int* parts[] = {&version.majorVersion, &version.minorVersion, &version.patchVersion};
    for (auto* part : parts) {
        if (!std::isdigit(static_cast<unsigned char>(*cursor))) {
            break;
        }
        char* end = nullptr;
        *part = static_cast<int>(std::strtol(cursor, &end, 10));
        cursor = end;
        if (*cursor != '.') {
            break;
        }
        ++cursor;
    }
    return version;
}

std::string operatingSystemVersionText(const OperatingSystemVersion& version) {
    auto text = "Linux " + std::to_string(version.majorVersion) + "." +
                std::to_string(version.minorVersion);
    if (version.patchVersion > 0) {
        text += "." + std::to_string(version.patchVersion);
    }
    return text;
}

std::optional<Date> parseReleaseDate(std::string_view text) {
    if (auto date = dateWithFractionalSeconds(text)) {
        return date;
    }
    if (auto date = dateFromISO8601(text)) {
        return date;
    }
    return DateFormatter{"yyyy-MM-dd", "en_US_POSIX", "GMT"}.date(text);
}

std::optional<URL> makeActivityEndpointURL(const URL& base, std::string_view path) {
    std::string text = base.absoluteString();
    while (!text.empty() && text.back() == '/') {
        text.pop_back();
    }
    if (!path.starts_with('/')) {
        text += '/';
    }
    text += path;
    return URL::parse(text);
}

ActivityEventEnvironment ActivityEventEnvironment::current() {
    return {Clock::current().now(), UUID::random(),
            operatingSystemVersionText(currentOperatingSystemVersion())};
}

std::string makeActivitySignedText(const ActivityEventFields& fields) {
    const std::string lines[] = {
        activitySignedTextVersion,
        fields.keyId,
        fields.timestamp,
        fields.nonce,
        activityProductName,
        fields.releaseChannel,
        fields.event,
        fields.bundleIdentifier,
        fields.appVersion,
        fields.buildVersion,
        fields.appReleaseDate,
        fields.platform,
    };
    std::string text = lines[0];
    for (std::size_t index = 1; index < std::size(lines); ++index) {
        text += '\n';
        text += lines[index];
    }
    return text;
}

std::optional<nlohmann::json> makeSignedActivityEvent(std::string_view kind) {
    return makeSignedActivityEvent(kind, ActivityEventEnvironment::current());
}

std::optional<nlohmann::json> makeSignedActivityEvent(std::string_view kind,
                                                      const ActivityEventEnvironment& environment) {
    auto key = loadInstallationSigningKey();
    if (!key) {
        return std::nullopt;
    }
    const auto& publicKey = key->publicKeyRawRepresentation();
    auto publicKeyDigest = sha256(publicKey);
    if (!publicKeyDigest) {
        return std::nullopt;
    }
    auto releaseDate = infoPlistString("QVReleaseDate");
    auto parsedReleaseDate = releaseDate ? parseReleaseDate(*releaseDate) : std::nullopt;
    ActivityEventFields fields{
        platform::lowercaseHexString(*publicKeyDigest),
        iso8601String(environment.timestamp),
        environment.nonce.uuidString(),
        infoText("QVReleaseChannel", "beta"),
        std::string(kind),
        installationBundleIdentifier(),
        infoText("CFBundleShortVersionString", "0.0"),
        infoText("CFBundleVersion", "0"),
        parsedReleaseDate ? iso8601String(*parsedReleaseDate) : std::string(),
        environment.operatingSystem,
    };
    auto signature = signWithInstallationKey(byteView(makeActivitySignedText(fields)));
    if (!signature) {
        return std::nullopt;
    }
    nlohmann::json event = {
        {"product", activityProductName},
        {"releaseChannel", fields.releaseChannel},
        {"event", fields.event},
        {"bundleIdentifier", fields.bundleIdentifier},
        {"appVersion", fields.appVersion},
        {"buildVersion", fields.buildVersion},
        {"appReleaseDate", fields.appReleaseDate},
        {"machine", {{"platform", fields.platform}}},
        {"clientKey",
         {{"algorithm", "ed25519"},
          {"keyId", fields.keyId},
          {"publicKey", base64Encoded(publicKey)},
          {"timestamp", fields.timestamp},
          {"nonce", fields.nonce},
          {"signature", base64Encoded(*signature)}}},
    };
    if ((kind == "diagnostic" || kind == "debug") && isDiagnosticsReportingEnabled()) {
        event["reportingOptIn"] = true;
    }
    return event;
}

} // namespace tarvello
