#pragma once

#include "platform/core/PropertyValue.h"

#include <optional>
#include <string>
#include <string_view>

// The About tab's texts and what it reads from the main bundle.
namespace tarvello::AboutTexts {

inline constexpr std::string_view applicationName = "Tarvello";
inline constexpr std::string_view supportToolTip = "Email Tarvello Support";
inline constexpr std::string_view thirdPartyTitle = "Third-Party Software";
inline constexpr std::string_view noticesButtonTitle = "License & Notices…";
inline constexpr std::string_view noticesButtonIdentifier = "softwareUpdateNoticesButton";
// The credits row: the program links these libraries; the build installs their notices.
inline constexpr std::string_view creditsName = "Open Source Libraries";
inline constexpr std::string_view noticesResourceName = "OpenSourceNotices";
inline constexpr std::string_view noticesResourceExtension = "txt";
// The information key of the support address, and the address a bundle without it uses.
inline constexpr std::string_view supportAddressKey = "TarvelloSupportEmailAddress";
inline constexpr std::string_view defaultSupportAddress = "support@morvane.co";

// "Version " + the short version (non-empty text, else "0.0"), then " (" + build + ")" when the
// build is non-empty text.
std::string versionText(const platform::PropertyDictionary& info);
// The support address of the main bundle, else the default.
std::string supportAddress();
// "mailto:" + the address; none when it is empty or holds white space, control characters or
// characters a mail link cannot carry, or has no "@".
std::optional<std::string> supportMailURL(std::string_view address);
// The notices text of the main bundle's resource, when it exists and reads as UTF-8.
std::optional<std::string> loadNoticesText();

std::string noticesWindowTitle();
std::string noticesUnavailableMessage();
std::string noticesUnavailableInformation();

} // namespace tarvello::AboutTexts
