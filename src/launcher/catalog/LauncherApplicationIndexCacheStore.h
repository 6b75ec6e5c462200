#pragma once

#include "platform/core/Date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// The application index's persisted list, "launcher-application-index.json": its records, limits
// and JSON form. Every record is checked; one bad record makes the whole file invalid.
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
