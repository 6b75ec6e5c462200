#pragma once

#include "platform/desktop/ApplicationHandlers.h"

namespace tarvello::platform {

// Handlers from the desktop entries GIO knows (the XDG data folders and `mimeapps.list`): an
// application is its desktop file, its identifier the desktop file's id. A file's type comes from
// its name alone, never from its content. Linux has no settings panes to open by URL.
class LinuxApplicationHandlers final : public ApplicationHandlers {
public:
    bool openURL(const std::string&) override { return false; }
    std::optional<std::string>
    applicationURLForBundleIdentifier(const std::string& bundleIdentifier) override;

    std::vector<std::string>
    applicationURLsWithBundleIdentifier(const std::string& bundleIdentifier) override;
    std::vector<std::string> applicationURLsToOpenURL(const std::string& url) override;
    std::optional<std::string> applicationURLToOpenURL(const std::string& url) override;
    std::vector<std::string>
    applicationURLsToOpenContentType(const std::string& typeIdentifier) override;
    std::optional<std::string>
    applicationURLToOpenContentType(const std::string& typeIdentifier) override;
    std::optional<std::string> contentTypeOfURL(const std::string& url) override;
    std::optional<PropertyDictionary>
    applicationInformation(const std::string& applicationURL) override;
};

} // namespace tarvello::platform
