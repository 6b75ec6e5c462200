#include "stash/StashQuickLookPreviewFileStore.h"

#include "platform/core/Log.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/StandardFolders.h"
#include "storage/BackupExclusionAttribute.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace tarvello {

namespace {

constexpr mode_t privateFolderMode = 0700;

bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Makes the folder (and its parents) and keeps only the owner's access to it.
bool makePrivateFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error || !std::filesystem::is_directory(path, error)) {
        return false;
    }
    return platform::setPermissions(path, privateFolderMode);
}

struct MaterializedBytes {
    const char* extension;
    std::string_view bytes;
};

std::optional<MaterializedBytes> materializedBytes(const StashItemPayload& payload) {
    if (const auto* image = payload.as<StashItemPayload::Image>()) {
        return MaterializedBytes{"tiff", image->data.bytes()};
    }
    if (const auto* rich = payload.as<StashItemPayload::RichText>()) {
        return MaterializedBytes{"rtf", rich->data.bytes()};
    }
    if (const auto* text = payload.as<StashItemPayload::String>()) {
        return MaterializedBytes{"txt", text->text};
    }
    return std::nullopt;
}

} // namespace

void excludeFromBackup(const std::string& path) {
    if (auto error = BackupExclusionAttribute::current().setExcluded(path, true)) {
        platform::Log::component("StashQuickLook",
                                 "failed to exclude " + path + " from backup: " + *error);
    }
}

std::string StashQuickLookPreviewFileStore::cacheFolder() {
    return platform::StandardFolders::programCaches() + "/" + folderName;
}

void StashQuickLookPreviewFileStore::clearCachedPreviews() {
    std::error_code error;
    std::filesystem::remove_all(cacheFolder(), error);
    if (error) {
        platform::Log::component("StashQuickLook", "failed to clear cache: " + error.message());
    }
}

StashQuickLookPreviewFileStore::StashQuickLookPreviewFileStore(std::string rootFolder)
    : rootFolder_(std::move(rootFolder)) {}

StashQuickLookPreviewFileStore::~StashQuickLookPreviewFileStore() {
    if (materializedDirectory_) {
        std::error_code ignored;
        std::filesystem::remove_all(*materializedDirectory_, ignored);
    }
}

std::string StashQuickLookPreviewFileStore::storeFolder() const {
    return rootFolder_ + "/" + identifier_.lowercaseString();
}

StashQuickLookPreviewResult StashQuickLookPreviewFileStore::preview(const StashItem& item) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (const auto* file = item.payload.as<StashItemPayload::FileURL>()) {
        return StashQuickLookPreview{item.id,
                                     item.title,
                                     {StashQuickLookPreviewContent::Kind::quickLook, file->url},
                                     std::nullopt};
    }
    if (const auto* link = item.payload.as<StashItemPayload::Link>()) {
        return StashQuickLookPreview{item.id,
                                     item.title,
                                     {StashQuickLookPreviewContent::Kind::web, link->url},
                                     std::nullopt};
    }
    auto bytes = materializedBytes(item.payload);
    auto result = materializePreview(item, bytes->extension, bytes->bytes);
    auto* preview = std::get_if<StashQuickLookPreview>(&result);
    if (const auto* rich = item.payload.as<StashItemPayload::RichText>(); preview && rich) {
        preview->shownText = rich->plainText;
    }
    return result;
}

StashQuickLookPreviewResult StashQuickLookPreviewFileStore::materializePreview(
    const StashItem& item, std::string_view extension, std::string_view bytes) {
    auto previewOf = [&item](const platform::URL& url) {
        return StashQuickLookPreview{item.id,
                                     item.title,
                                     {StashQuickLookPreviewContent::Kind::quickLook, url},
                                     std::nullopt};
    };
    // An item keeps its first preview file for its whole life: the bytes are not compared.
    auto known = materializedPreviewURLs_.find(item.id);
    if (known != materializedPreviewURLs_.end() && exists(known->second.path())) {
        return previewOf(known->second);
    }
    if (!ensureMaterializedDirectory()) {
        return StashQuickLookPreviewFileError::couldNotCreateFolder;
    }
    auto path = *materializedDirectory_ + "/" + item.id.uuidString() + "." + std::string(extension);
    if (!platform::writeFileAtomically(path, bytes, 0600)) {
        return StashQuickLookPreviewFileError::couldNotCreatePreviewFile;
    }
    excludeFromBackup(path);
    auto url = platform::URL::fileURL(path);
    materializedPreviewURLs_.insert_or_assign(item.id, url);
    return previewOf(url);
}

bool StashQuickLookPreviewFileStore::ensureMaterializedDirectory() {
    if (materializedDirectory_ && exists(*materializedDirectory_)) {
        return true;
    }
    if (!makePrivateFolder(rootFolder_)) {
        return false;
    }
    excludeFromBackup(rootFolder_);
    auto folder = storeFolder();
    if (!makePrivateFolder(folder)) {
        return false;
    }
    excludeFromBackup(folder);
    materializedDirectory_ = folder;
    return true;
}

void StashQuickLookPreviewFileStore::prunePreviews(
    const std::set<platform::UUID>& shelfIdentifiers,
    const std::set<platform::UUID>& clipboardIdentifiers) {
    TARVELLO_CHECK_MAIN_THREAD();
    std::vector<platform::UUID> stale;
    for (const auto& [identifier, url] : materializedPreviewURLs_) {
        if (!shelfIdentifiers.contains(identifier) && !clipboardIdentifiers.contains(identifier)) {
            stale.push_back(identifier);
        }
    }
    for (const auto& identifier : stale) {
        removePreview(identifier);
    }
}

void StashQuickLookPreviewFileStore::removeAllPreviews() {
    TARVELLO_CHECK_MAIN_THREAD();
    while (!materializedPreviewURLs_.empty()) {
        removePreview(materializedPreviewURLs_.begin()->first);
    }
}

void StashQuickLookPreviewFileStore::removePreview(const platform::UUID& identifier) {
    auto found = materializedPreviewURLs_.find(identifier);
    if (found == materializedPreviewURLs_.end()) {
        return;
    }
    auto url = found->second;
    if (closeIfShowing) {
        closeIfShowing(identifier, url);
    }
    materializedPreviewURLs_.erase(identifier);
    std::error_code ignored;
    std::filesystem::remove(url.path(), ignored);
}

} // namespace tarvello
