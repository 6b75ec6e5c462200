#pragma once

#include "platform/core/ServiceSlot.h"

#include <optional>
#include <string>

namespace tarvello::platform {

// What the system knows of the applications that open URLs. Safe on any thread. Nothing is
// installed by default: the program installs the Linux one, tests the simulated one.
class ApplicationHandlers {
public:
    virtual ~ApplicationHandlers() = default;

    // Hands the URL to its handler; false when none takes it.
    virtual bool openURL(const std::string& url) = 0;
    // The bundle path of the application with this identifier, if one is installed.
    virtual std::optional<std::string>
    applicationURLForBundleIdentifier(const std::string& bundleIdentifier) = 0;

    // Throws std::logic_error when none is installed.
    static ApplicationHandlers& current();
    static ServiceSlot<ApplicationHandlers>& serviceSlot();
};

} // namespace tarvello::platform
