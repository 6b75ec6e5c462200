#include "stash/StashQuickLookPreviewFileStore.h"

#include "platform/core/Log.h"
#include "platform/fs/StandardFolders.h"

#include <filesystem>

namespace tarvello {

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

} // namespace tarvello
