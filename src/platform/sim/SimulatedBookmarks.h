#pragma once

#include "platform/desktop/Bookmarks.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tarvello::platform {

// Bookmarks kept in the process: the data names a numbered record of the folder it was made
// for. Tests script failures, stale and relocated records and refused starts, and read back the
// starts and stops in order. Safe on any thread.
class SimulatedBookmarks final : public Bookmarks {
public:
    Creation create(const std::string& folderPath) override;
    Resolution resolve(const PropertyData& data) override;
    bool startAccessing(const std::string& path) override;
    void stopAccessing(const std::string& path) override;

    // Scripting by the folder path a bookmark was made for; an empty description clears.
    void failCreation(const std::string& folderPath, std::string description);
    void failResolution(const std::string& folderPath, std::string description);
    void setStale(const std::string& folderPath, bool stale);
    // Resolves to `newPath` from now on.
    void relocate(const std::string& folderPath, std::string newPath);
    void refuseStart(const std::string& path);

    int creationCount() const;
    // ("start" or "stop", path) in call order; refused starts included.
    std::vector<std::pair<std::string, std::string>> accessLog() const;
    // Starts that answered true minus stops, per path.
    int accessBalance(const std::string& path) const;

private:
    struct Record {
        std::string folderPath;
        int serial = 0;
    };

    mutable std::mutex mutex_;
    int created_ = 0;
    std::map<std::string, std::string> creationFailures_;
    std::map<std::string, std::string> resolutionFailures_;
    std::map<std::string, bool> stale_;
    std::map<std::string, std::string> relocations_;
    std::map<std::string, bool> refusedStarts_;
    std::vector<std::pair<std::string, std::string>> log_;
    std::map<std::string, int> balance_;
};

} // namespace tarvello::platform
