#pragma once

#include "platform/fs/URL.h"
#include "platform/text/UUID.h"
#include "stash/StashItem.h"
#include "stash/StashQuickLookPreview.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace tarvello {

enum class StashQuickLookPreviewFileError {
    // The caches folder or the store's folder could not be made.
    couldNotCreateFolder,
    couldNotCreatePreviewFile,
};

using StashQuickLookPreviewResult =
    std::variant<StashQuickLookPreview, StashQuickLookPreviewFileError>;

// The preview copies one Stash button hands to Quick Look and the open actions: images, rich
// text and text written once per item into the button's own folder under "StashQuickLook" in
// the program's caches folder; files and links are shown as they are. Copied text may be
// private, so folders are 0700 and files 0600, written atomically. Main thread.
class StashQuickLookPreviewFileStore final {
public:
    static constexpr const char* folderName = "StashQuickLook";

    static std::string cacheFolder();
    // Removes the folder and what it holds (a link in its place is removed, not followed);
    // a failure is logged. Called once at start, before any bar exists.
    static void clearCachedPreviews();

    // `rootFolder`: where the stores' folders go (the cache folder unless a test says).
    explicit StashQuickLookPreviewFileStore(std::string rootFolder = cacheFolder());
    // Deletes the store's folder with whatever it still holds.
    ~StashQuickLookPreviewFileStore();
    StashQuickLookPreviewFileStore(const StashQuickLookPreviewFileStore&) = delete;
    StashQuickLookPreviewFileStore& operator=(const StashQuickLookPreviewFileStore&) = delete;

    StashQuickLookPreviewResult preview(const StashItem& item);
    // Deletes the previews of items in neither list.
    void prunePreviews(const std::set<platform::UUID>& shelfIdentifiers,
                       const std::set<platform::UUID>& clipboardIdentifiers);
    void removeAllPreviews();

    // Called before a preview file is deleted, so a panel showing it can close.
    std::function<void(const platform::UUID& itemID, const platform::URL& url)> closeIfShowing;

    const platform::UUID& identifier() const { return identifier_; }
    // The store's folder: root + the identifier in lower case.
    std::string storeFolder() const;
    const std::map<platform::UUID, platform::URL>& materializedPreviewURLs() const {
        return materializedPreviewURLs_;
    }

private:
    StashQuickLookPreviewResult
    materializePreview(const StashItem& item, std::string_view extension, std::string_view bytes);
    bool ensureMaterializedDirectory();
    void removePreview(const platform::UUID& identifier);

    std::map<platform::UUID, platform::URL> materializedPreviewURLs_;
    platform::UUID identifier_ = platform::UUID::random();
    std::string rootFolder_;
    std::optional<std::string> materializedDirectory_;
};

// Keeps a preview file or folder out of backups; a failure is logged and otherwise ignored.
void excludeFromBackup(const std::string& path);

} // namespace tarvello
