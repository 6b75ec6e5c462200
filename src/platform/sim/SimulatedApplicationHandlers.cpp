#include "platform/sim/SimulatedApplicationHandlers.h"

#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"

namespace tarvello::platform {

bool SimulatedApplicationHandlers::openURL(const std::string& url) {
    std::lock_guard lock(mutex_);
    opened_.push_back(url);
    return !refused_.contains(url);
}

std::optional<std::string> SimulatedApplicationHandlers::applicationURLForBundleIdentifier(
    const std::string& bundleIdentifier) {
    std::lock_guard lock(mutex_);
    auto found = applications_.find(bundleIdentifier);
    if (found == applications_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::vector<std::string> SimulatedApplicationHandlers::applicationURLsWithBundleIdentifier(
    const std::string& bundleIdentifier) {
    std::lock_guard lock(mutex_);
    ++copyQueries_;
    std::vector<std::string> copies;
    if (auto found = applications_.find(bundleIdentifier); found != applications_.end()) {
        copies.push_back(found->second);
    }
    if (auto found = copies_.find(bundleIdentifier); found != copies_.end()) {
        copies.insert(copies.end(), found->second.begin(), found->second.end());
    }
    return copies;
}

const SimulatedApplicationHandlers::Handlers*
SimulatedApplicationHandlers::handlersForURL(const std::string& url) const {
    if (auto found = byPath_.find(standardizedPath(url)); found != byPath_.end()) {
        return &found->second;
    }
    const auto extension = lowercased(pathExtension(url));
    if (auto found = byExtension_.find(extension);
        !extension.empty() && found != byExtension_.end()) {
        return &found->second;
    }
    return nullptr;
}

std::vector<std::string>
SimulatedApplicationHandlers::applicationURLsToOpenURL(const std::string& url) {
    std::lock_guard lock(mutex_);
    ++urlQueries_;
    const auto* handlers = handlersForURL(url);
    return handlers ? handlers->applications : std::vector<std::string>{};
}

std::optional<std::string>
SimulatedApplicationHandlers::applicationURLToOpenURL(const std::string& url) {
    std::lock_guard lock(mutex_);
    const auto* handlers = handlersForURL(url);
    return handlers ? handlers->defaultApplication : std::nullopt;
}

std::vector<std::string>
SimulatedApplicationHandlers::applicationURLsToOpenContentType(const std::string& typeIdentifier) {
    std::lock_guard lock(mutex_);
    ++contentTypeQueries_;
    auto found = byContentType_.find(typeIdentifier);
    return found == byContentType_.end() ? std::vector<std::string>{} : found->second.applications;
}

std::optional<std::string>
SimulatedApplicationHandlers::applicationURLToOpenContentType(const std::string& typeIdentifier) {
    std::lock_guard lock(mutex_);
    auto found = byContentType_.find(typeIdentifier);
    return found == byContentType_.end() ? std::nullopt : found->second.defaultApplication;
}

std::optional<std::string> SimulatedApplicationHandlers::contentTypeOfURL(const std::string& url) {
    std::lock_guard lock(mutex_);
    auto found = contentTypes_.find(standardizedPath(url));
    return found == contentTypes_.end() ? std::nullopt : std::optional(found->second);
}

std::optional<PropertyDictionary>
SimulatedApplicationHandlers::applicationInformation(const std::string& applicationURL) {
    std::lock_guard lock(mutex_);
    auto found = information_.find(standardizedPath(applicationURL));
    return found == information_.end() ? std::nullopt : std::optional(found->second);
}

void SimulatedApplicationHandlers::refuseURL(const std::string& url) {
    std::lock_guard lock(mutex_);
    refused_.insert(url);
}

void SimulatedApplicationHandlers::setApplication(const std::string& bundleIdentifier,
                                                  std::string bundlePath) {
    std::lock_guard lock(mutex_);
    applications_[bundleIdentifier] = std::move(bundlePath);
}

void SimulatedApplicationHandlers::addCopy(const std::string& bundleIdentifier,
                                           std::string bundlePath) {
    std::lock_guard lock(mutex_);
    copies_[bundleIdentifier].push_back(std::move(bundlePath));
}

void SimulatedApplicationHandlers::setHandlersForPath(const std::string& path, Handlers handlers) {
    std::lock_guard lock(mutex_);
    byPath_[standardizedPath(path)] = std::move(handlers);
}

void SimulatedApplicationHandlers::setHandlersForExtension(const std::string& extension,
                                                           Handlers handlers) {
    std::lock_guard lock(mutex_);
    byExtension_[lowercased(extension)] = std::move(handlers);
}

void SimulatedApplicationHandlers::setHandlersForContentType(const std::string& typeIdentifier,
                                                             Handlers handlers) {
    std::lock_guard lock(mutex_);
    byContentType_[typeIdentifier] = std::move(handlers);
}

void SimulatedApplicationHandlers::setContentType(const std::string& path,
                                                  std::string typeIdentifier) {
    std::lock_guard lock(mutex_);
    contentTypes_[standardizedPath(path)] = std::move(typeIdentifier);
}

void SimulatedApplicationHandlers::setApplicationInformation(const std::string& applicationURL,
                                                             PropertyDictionary information) {
    std::lock_guard lock(mutex_);
    information_[standardizedPath(applicationURL)] = std::move(information);
}

std::vector<std::string> SimulatedApplicationHandlers::openedURLs() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

int SimulatedApplicationHandlers::urlQueryCount() const {
    std::lock_guard lock(mutex_);
    return urlQueries_;
}

int SimulatedApplicationHandlers::contentTypeQueryCount() const {
    std::lock_guard lock(mutex_);
    return contentTypeQueries_;
}

int SimulatedApplicationHandlers::copyQueryCount() const {
    std::lock_guard lock(mutex_);
    return copyQueries_;
}

} // namespace tarvello::platform
