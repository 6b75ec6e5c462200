#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/ServiceSlot.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// What the system knows of the applications that open URLs. Applications are named by their
// URL: a bundle path, on Linux the path of the desktop entry. Every query may block briefly:
// safe on any thread. Nothing is installed by default: the program installs the Linux one,
// tests the simulated one.
class ApplicationHandlers {
public:
    virtual ~ApplicationHandlers() = default;

    // Hands the URL to its handler; false when none takes it.
    virtual bool openURL(const std::string& url) = 0;
    // The bundle path of the application with this identifier, if one is installed.
    virtual std::optional<std::string>
    applicationURLForBundleIdentifier(const std::string& bundleIdentifier) = 0;

    // Every installed copy of the application with this identifier.
    virtual std::vector<std::string>
    applicationURLsWithBundleIdentifier(const std::string& bundleIdentifier) = 0;
    // The applications that can open the file at the URL (a path or a file URL), or the link,
    // in the system's order, and the one it opens with by default.
    virtual std::vector<std::string> applicationURLsToOpenURL(const std::string& url) = 0;
    virtual std::optional<std::string> applicationURLToOpenURL(const std::string& url) = 0;
    // The same for a content type, by its identifier.
    virtual std::vector<std::string>
    applicationURLsToOpenContentType(const std::string& typeIdentifier) = 0;
    virtual std::optional<std::string>
    applicationURLToOpenContentType(const std::string& typeIdentifier) = 0;
    // The content type of the file at the URL as the system records it; none when it cannot
    // tell.
    virtual std::optional<std::string> contentTypeOfURL(const std::string& url) = 0;
    // The information dictionary the system itself keeps for the application, where its bundle
    // holds none (on Linux a desktop entry reads as one document type listing its MIME types);
    // none otherwise.
    virtual std::optional<PropertyDictionary>
    applicationInformation(const std::string& applicationURL) = 0;

    // Throws std::logic_error when none is installed.
    static ApplicationHandlers& current();
    static ServiceSlot<ApplicationHandlers>& serviceSlot();
};

} // namespace tarvello::platform
