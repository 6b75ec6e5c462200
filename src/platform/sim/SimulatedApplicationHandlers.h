#pragma once

#include "platform/desktop/ApplicationHandlers.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tarvello::platform {

// Handlers kept in the process: URLs are taken unless refused, and recorded in order;
// applications are found by bundle identifier in a table the test fills. Safe on any thread.
class SimulatedApplicationHandlers final : public ApplicationHandlers {
public:
    bool openURL(const std::string& url) override;
    std::optional<std::string>
    applicationURLForBundleIdentifier(const std::string& bundleIdentifier) override;

    void refuseURL(const std::string& url);
    void setApplication(const std::string& bundleIdentifier, std::string bundlePath);

    // Every URL asked to open, taken or not.
    std::vector<std::string> openedURLs() const;

private:
    mutable std::mutex mutex_;
    std::set<std::string> refused_;
    std::map<std::string, std::string> applications_;
    std::vector<std::string> opened_;
};

} // namespace tarvello::platform
