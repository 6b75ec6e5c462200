#pragma once

#include <string>

namespace tarvello {

// The preview copies Quick Look reads, in "StashQuickLook" under the program's caches folder.
struct StashQuickLookPreviewFileStore {
    static constexpr const char* folderName = "StashQuickLook";

    static std::string cacheFolder();
    // Removes the folder and what it holds (a link in its place is removed, not followed);
    // a failure is logged.
    static void clearCachedPreviews();
};

} // namespace tarvello
