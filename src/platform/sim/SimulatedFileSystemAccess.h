#pragma once

#include "platform/fs/FileSystemAccess.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tarvello::platform {

// The real file system under a test's temporary tree, with failures injected per path and every
// listing and open counted. Tests run as root on CI, where permissions refuse nothing: refusals
// are injected here instead. Safe on any thread.
class SimulatedFileSystemAccess final : public FileSystemAccess {
public:
    Listing listFolder(const std::string& path) override;
    int openForAccessProbe(const std::string& path) override;
    std::optional<FileStatus> linkStatus(const std::string& path) override;

    // Until cleared (errno 0), listing or opening exactly this path fails with `error`.
    void failListing(const std::string& path, int error);
    void failOpen(const std::string& path, int error);

    int listingCount() const;
    int listingCount(const std::string& path) const;
    int openCount() const;
    std::vector<std::string> openedPaths() const;

private:
    mutable std::mutex mutex_;
    SystemFileSystemAccess system_;
    std::map<std::string, int> listingFailures_;
    std::map<std::string, int> openFailures_;
    std::map<std::string, int> listings_;
    std::vector<std::string> opened_;
};

} // namespace tarvello::platform
