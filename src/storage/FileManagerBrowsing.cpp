#include "storage/FileManager.h"

#include "platform/core/ProcessInfo.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/FolderListing.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"
#include "platform/text/Folding.h"

namespace tarvello {

namespace {

bool isApplicationBundleName(std::string_view name) {
    return platform::lowercased(platform::pathExtension(name)) == "app";
}

class FolderTreeEnumerator final : public DirectoryEnumerator {
public:
    explicit FolderTreeEnumerator(std::vector<platform::FolderEntry> top) {
        levels_.push_back({std::move(top), 0});
    }

    std::optional<std::string> nextObject() override {
        if (pending_) {
            // The folder returned last is entered only now, so that it can still be skipped.
            auto entries = platform::contentsOfFolder(*pending_, {.skipsHiddenFiles = true});
            pending_.reset();
            if (entries && !entries->empty()) {
                levels_.push_back({std::move(*entries), 0});
            }
        }
        while (!levels_.empty() && levels_.back().next == levels_.back().entries.size()) {
            levels_.pop_back();
        }
        if (levels_.empty()) {
            return std::nullopt;
        }
        const auto& entry = levels_.back().entries[levels_.back().next++];
        if (entry.type == platform::FileType::directory && !isApplicationBundleName(entry.name)) {
            pending_ = entry.path;
        }
        return entry.path;
    }

    void skipDescendants() override { pending_.reset(); }

private:
    struct Level {
        std::vector<platform::FolderEntry> entries;
        std::size_t next = 0;
    };
    std::vector<Level> levels_;
    std::optional<std::string> pending_;
};

} // namespace

std::optional<std::string> FileManager::cachesDirectory() const {
    if (!applicationSupportDirectory()) {
        return std::nullopt; // the same home folder rules
    }
    return platform::StandardFolders::caches();
}

bool FileManager::fileExistsFollowingLinks(const std::string& path, bool* isDirectory) const {
    auto status = platform::fileStatus(path, platform::LinkHandling::follow);
    if (isDirectory) {
        *isDirectory = status && status->isDirectory();
    }
    return status.has_value();
}

std::string FileManager::displayName(const std::string& path) const {
    auto name = platform::lastPathComponent(path);
    if (name.size() > 4 && isApplicationBundleName(name)) {
        name.resize(name.size() - 4);
    }
    return name;
}

std::unique_ptr<DirectoryEnumerator> FileManager::enumerator(const std::string& path) const {
    auto entries = platform::contentsOfFolder(path, {.skipsHiddenFiles = true});
    if (!entries) {
        return nullptr;
    }
    return std::make_unique<FolderTreeEnumerator>(std::move(*entries));
}

} // namespace tarvello
