#pragma once

#include "platform/core/Date.h"
#include "platform/fs/FileOperations.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

class FileManager;

// The application index's persisted list, "launcher-application-index.json", in the caches
// folder, migrated once from the older Application Support folder. Every step works through a
// folder descriptor and compares device and inode numbers, so a link, a second hard link,
// another owner or a swap made meanwhile fails the step instead of being followed. Loads and
// writes of every store take one process-wide lock.
class LauncherApplicationIndexCacheStore final {
public:
    static constexpr std::string_view fileName = "launcher-application-index.json";

    struct Limits {
        std::int64_t maximumFileSize = 8388608;
        std::int64_t maximumRecordCount = 20000;
        std::int64_t maximumNameLength = 1024;
        std::int64_t maximumPathLength = 4096;
        std::int64_t maximumBundleIdentifierLength = 512;

        bool operator==(const Limits&) const = default;
    };

    struct Record {
        std::string name;
        std::string path;
        std::optional<std::string> bundleIdentifier{};
        std::optional<platform::Date> addedAt{};

        bool operator==(const Record&) const = default;
    };

    // Called before the risky steps; a hook that throws fails the step. Tests make them throw
    // or swap files.
    struct FileOperations {
        std::function<void(std::string_view bytes, const std::string& targetPath)>
            beforeAtomicWrite;
        std::function<void(mode_t permissions, const std::string& path)> beforeSetPermissions;
        std::function<void(const std::string& legacyFilePath)> beforeRetire;
    };

    std::string currentDirectoryURL; // created on the first write
    std::string legacyDirectoryURL;  // only read, and emptied by the migration
    std::shared_ptr<const FileManager> fileManager;
    Limits limits{};
    FileOperations fileOperations{};

    // The folders named `bundleIdentifier` in the caches and Application Support folders; none
    // when the identifier is not one safe name or a folder cannot be found.
    static std::optional<LauncherApplicationIndexCacheStore>
    makeDefault(std::shared_ptr<const FileManager> fileManager,
                const std::optional<std::string>& bundleIdentifier);

    // The current records, else those of a valid legacy file (copied over and then removed);
    // empty when neither is valid. Also narrows the current folder to the user alone.
    std::vector<Record> loadRecords() const;
    // True when the file now holds exactly `records`; false leaves the previous file.
    bool writeRecords(const std::vector<Record>& records) const;

    // Non-empty texts within their byte limits, free of NUL; the path absolute.
    static bool isValidRecord(const Record& record, const Limits& limits);
    // None when the bytes are not such an array, or one record or the count breaks the limits.
    static std::optional<std::vector<Record>> decodeRecords(std::string_view bytes,
                                                            const Limits& limits);
    // Keys in the order name, path, bundleIdentifier, addedAt, no indentation; none when a
    // record or the size breaks the limits.
    static std::optional<std::string> encodeRecords(const std::vector<Record>& records,
                                                    const Limits& limits);

    // A folder path without ".", ".." or repeated slashes; none when it is not absolute, holds a
    // NUL, climbs above the root or is the root itself.
    static std::optional<std::string> normalizedDirectoryPath(std::string_view path);
    // A name for one folder: non-empty, no NUL or "/", not "." or "..", within `maximumBytes`.
    static bool isSafePathComponent(std::string_view name,
                                    std::optional<std::size_t> maximumBytes = std::nullopt);
};

} // namespace tarvello
