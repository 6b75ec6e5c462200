#pragma once

#include "platform/desktop/ApplicationHandlers.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tarvello::platform {

// Handlers kept in the process: URLs are taken unless refused, and recorded in order;
// applications are found by bundle identifier in a table the test fills. The applications for a
// file come from a table by its path, else by its extension (any case); those of a content type
// from a table by identifier. Counts the handler queries. Safe on any thread.
class SimulatedApplicationHandlers final : public ApplicationHandlers {
public:
    struct Handlers {
        std::vector<std::string> applications{};
        std::optional<std::string> defaultApplication{};
    };

    bool openURL(const std::string& url) override;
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

    void refuseURL(const std::string& url);
    void setApplication(const std::string& bundleIdentifier, std::string bundlePath);
    // Another installed copy of the application with this identifier.
    void addCopy(const std::string& bundleIdentifier, std::string bundlePath);
    void setHandlersForPath(const std::string& path, Handlers handlers);
    void setHandlersForExtension(const std::string& extension, Handlers handlers);
    void setHandlersForContentType(const std::string& typeIdentifier, Handlers handlers);
    void setContentType(const std::string& path, std::string typeIdentifier);
    void setApplicationInformation(const std::string& applicationURL,
                                   PropertyDictionary information);

    // Every URL asked to open, taken or not.
    std::vector<std::string> openedURLs() const;
    // Queries for the applications of a URL or a content type, and for copies.
    int urlQueryCount() const;
    int contentTypeQueryCount() const;
    int copyQueryCount() const;

private:
    const Handlers* handlersForURL(const std::string& url) const;

    mutable std::mutex mutex_;
    std::set<std::string> refused_;
    std::map<std::string, std::string> applications_;
    std::map<std::string, std::vector<std::string>> copies_;
    std::map<std::string, Handlers> byPath_, byExtension_, byContentType_;
    std::map<std::string, std::string> contentTypes_;
    std::map<std::string, PropertyDictionary> information_;
    std::vector<std::string> opened_;
    int urlQueries_ = 0;
    int contentTypeQueries_ = 0;
    int copyQueries_ = 0;
};

} // namespace tarvello::platform
