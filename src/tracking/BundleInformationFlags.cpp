#include "tracking/BundleInformationFlags.h"

#include "platform/core/PropertyList.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/Paths.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tarvello {

namespace {

constexpr std::array<const char*, 2> dictionaryFiles{"Contents/Info.plist", "Info.plist"};
// Bundles remembered at most: far more than a desktop runs at once.
constexpr std::size_t rememberedBundleLimit = 512;

// What tells a rewritten, replaced or newly unreadable file from the one read before.
struct FileFingerprint {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    mode_t permissions = 0;
    uid_t owner = 0;
    double modified = 0;

    bool operator==(const FileFingerprint&) const = default;
};

// None for a file that cannot be read at the path.
std::optional<FileFingerprint> fingerprint(const std::string& path) {
    auto status = platform::fileStatus(path, platform::LinkHandling::follow);
    if (!status) {
        return std::nullopt;
    }
    return FileFingerprint{status->device, status->inode,
                           status->size,   status->permissions,
                           status->owner,  status->modificationDate.secondsSinceReferenceDate};
}

bool isBooleanTrue(const platform::PropertyDictionary& dictionary, const char* key) {
    auto found = dictionary.find(key);
    auto* flag = found == dictionary.end() ? nullptr : found->second.get<bool>();
    return flag && *flag;
}

std::optional<BundleInformationFlags> flagsInFile(const std::string& path) {
    auto bytes = platform::readFile(path);
    auto value = bytes ? platform::PropertyList::decode(*bytes) : std::nullopt;
    const auto* dictionary = value ? value->get<platform::PropertyDictionary>() : nullptr;
    if (!dictionary) {
        return std::nullopt;
    }
    return BundleInformationFlags{isBooleanTrue(*dictionary, "LSUIElement"),
                                  isBooleanTrue(*dictionary, "LSBackgroundOnly")};
}

// A bundle's reading: the fingerprint of each file looked at, in order, and what they gave.
struct Reading {
    std::vector<std::optional<FileFingerprint>> files;
    BundleInformationFlags flags;
};

Reading readBundle(const std::string& bundlePath) {
    Reading reading;
    for (const char* relative : dictionaryFiles) {
        auto path = platform::appendingPathComponent(bundlePath, relative);
        // Taken before the reading: a change in between shows as a mismatch next time.
        reading.files.push_back(fingerprint(path));
        if (auto flags = reading.files.back() ? flagsInFile(path) : std::nullopt) {
            reading.flags = *flags;
            break;
        }
    }
    return reading;
}

bool isCurrent(const Reading& reading, const std::string& bundlePath) {
    for (std::size_t index = 0; index < reading.files.size(); ++index) {
        auto path = platform::appendingPathComponent(bundlePath, dictionaryFiles[index]);
        if (fingerprint(path) != reading.files[index]) {
            return false;
        }
    }
    return true;
}

class Readings {
public:
    std::optional<BundleInformationFlags> current(const std::string& bundlePath) {
        std::lock_guard lock(mutex_);
        auto found = readings_.find(bundlePath);
        if (found == readings_.end() || !isCurrent(found->second, bundlePath)) {
            return std::nullopt;
        }
        return found->second.flags;
    }

    void remember(const std::string& bundlePath, Reading reading) {
        std::lock_guard lock(mutex_);
        if (readings_.size() >= rememberedBundleLimit) {
            readings_.clear();
        }
        readings_.insert_or_assign(bundlePath, std::move(reading));
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, Reading> readings_;
};

Readings& readings() {
    static Readings shared;
    return shared;
}

} // namespace

BundleInformationFlags bundleInformationFlags(const std::string& bundlePath) {
    // A file found unchanged at its place proves the bundle a folder: no status of its own needed.
    if (auto flags = readings().current(bundlePath)) {
        return *flags;
    }
    if (!platform::isDirectory(bundlePath)) {
        return {};
    }
    auto reading = readBundle(bundlePath);
    auto flags = reading.flags;
    readings().remember(bundlePath, std::move(reading));
    return flags;
}

} // namespace tarvello
