#include "platform/sim/SimulatedBookmarks.h"

#include <string_view>

namespace tarvello::platform {

namespace {

constexpr std::string_view dataPrefix = "simulated-bookmark:";

std::string textOf(const PropertyData& data) {
    return {data.begin(), data.end()};
}

void setOrClear(std::map<std::string, std::string>& table, const std::string& key,
                std::string value) {
    if (value.empty()) {
        table.erase(key);
    } else {
        table[key] = std::move(value);
    }
}

} // namespace

Bookmarks::Creation SimulatedBookmarks::create(const std::string& folderPath) {
    std::lock_guard lock(mutex_);
    if (auto failure = creationFailures_.find(folderPath); failure != creationFailures_.end()) {
        return {std::nullopt, failure->second};
    }
    ++created_;
    auto text = std::string(dataPrefix) + std::to_string(created_) + ":" + folderPath;
    return {PropertyData(text.begin(), text.end()), {}};
}

Bookmarks::Resolution SimulatedBookmarks::resolve(const PropertyData& data) {
    const auto text = textOf(data);
    const auto serialEnd = text.find(':', dataPrefix.size());
    if (!text.starts_with(dataPrefix) || serialEnd == std::string::npos) {
        return {std::nullopt, false, "The bookmark data is damaged."};
    }
    const auto folderPath = text.substr(serialEnd + 1);
    std::lock_guard lock(mutex_);
    if (auto failure = resolutionFailures_.find(folderPath); failure != resolutionFailures_.end()) {
        return {std::nullopt, false, failure->second};
    }
    auto relocated = relocations_.find(folderPath);
    return {relocated == relocations_.end() ? folderPath : relocated->second,
            stale_.contains(folderPath) && stale_.at(folderPath),
            {}};
}

bool SimulatedBookmarks::startAccessing(const std::string& path) {
    std::lock_guard lock(mutex_);
    log_.emplace_back("start", path);
    if (refusedStarts_.contains(path)) {
        return false;
    }
    ++balance_[path];
    return true;
}

void SimulatedBookmarks::stopAccessing(const std::string& path) {
    std::lock_guard lock(mutex_);
    log_.emplace_back("stop", path);
    --balance_[path];
}

void SimulatedBookmarks::failCreation(const std::string& folderPath, std::string description) {
    std::lock_guard lock(mutex_);
    setOrClear(creationFailures_, folderPath, std::move(description));
}

void SimulatedBookmarks::failResolution(const std::string& folderPath, std::string description) {
    std::lock_guard lock(mutex_);
    setOrClear(resolutionFailures_, folderPath, std::move(description));
}

void SimulatedBookmarks::setStale(const std::string& folderPath, bool stale) {
    std::lock_guard lock(mutex_);
    stale_[folderPath] = stale;
}

void SimulatedBookmarks::relocate(const std::string& folderPath, std::string newPath) {
    std::lock_guard lock(mutex_);
    relocations_[folderPath] = std::move(newPath);
}

void SimulatedBookmarks::refuseStart(const std::string& path) {
    std::lock_guard lock(mutex_);
    refusedStarts_[path] = true;
}

int SimulatedBookmarks::creationCount() const {
    std::lock_guard lock(mutex_);
    return created_;
}

std::vector<std::pair<std::string, std::string>> SimulatedBookmarks::accessLog() const {
    std::lock_guard lock(mutex_);
    return log_;
}

int SimulatedBookmarks::accessBalance(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto found = balance_.find(path);
    return found == balance_.end() ? 0 : found->second;
}

} // namespace tarvello::platform
