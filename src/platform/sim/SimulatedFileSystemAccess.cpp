#include "platform/sim/SimulatedFileSystemAccess.h"

namespace tarvello::platform {

namespace {

void setFailure(std::map<std::string, int>& failures, const std::string& path, int error) {
    if (error == 0) {
        failures.erase(path);
    } else {
        failures[path] = error;
    }
}

int failureFor(const std::map<std::string, int>& failures, const std::string& path) {
    auto found = failures.find(path);
    return found == failures.end() ? 0 : found->second;
}

} // namespace

FileSystemAccess::Listing SimulatedFileSystemAccess::listFolder(const std::string& path) {
    int failure = 0;
    {
        std::lock_guard lock(mutex_);
        ++listings_[path];
        failure = failureFor(listingFailures_, path);
    }
    if (failure != 0) {
        return {{}, failure};
    }
    return system_.listFolder(path);
}

int SimulatedFileSystemAccess::openForAccessProbe(const std::string& path) {
    int failure = 0;
    {
        std::lock_guard lock(mutex_);
        opened_.push_back(path);
        failure = failureFor(openFailures_, path);
    }
    return failure != 0 ? failure : system_.openForAccessProbe(path);
}

std::optional<FileStatus> SimulatedFileSystemAccess::linkStatus(const std::string& path) {
    return system_.linkStatus(path);
}

void SimulatedFileSystemAccess::failListing(const std::string& path, int error) {
    std::lock_guard lock(mutex_);
    setFailure(listingFailures_, path, error);
}

void SimulatedFileSystemAccess::failOpen(const std::string& path, int error) {
    std::lock_guard lock(mutex_);
    setFailure(openFailures_, path, error);
}

int SimulatedFileSystemAccess::listingCount() const {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [path, count] : listings_) {
        total += count;
    }
    return total;
}

int SimulatedFileSystemAccess::listingCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return failureFor(listings_, path);
}

int SimulatedFileSystemAccess::openCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(opened_.size());
}

std::vector<std::string> SimulatedFileSystemAccess::openedPaths() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

} // namespace tarvello::platform
