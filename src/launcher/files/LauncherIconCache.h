#pragma once

#include "launcher/files/LauncherIconStore.h"
#include "platform/core/DispatchQueue.h"
#include "platform/desktop/FileIcons.h"
#include "platform/fs/FileStatus.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvello {

// Icons of files, folders and applications at the small sizes the Launcher, its sidebar and the
// bar draw. A request answers at once with the cached image or the desktop's icon; a regular file
// then gets a thumbnail rendered in the background, handed to the waiting handlers on the main
// queue. Requests for one key while its rendering runs share that rendering. Keys carry the
// file's modification second, so a re-saved file renders anew.
class LauncherIconCache final : public std::enable_shared_from_this<LauncherIconCache> {
    struct Passkey {};

public:
    using ThumbnailHandler = std::function<void(platform::IconImageRef)>;

    static constexpr std::size_t countLimit = 192;
    static constexpr std::size_t totalCostLimit = 12'582'912;

    // The one cache of the program, made on first use.
    static LauncherIconCache& shared();
    static std::shared_ptr<LauncherIconCache> make();
    explicit LauncherIconCache(Passkey);

    // Main thread or the prewarm queue. `handler` is called later only when this call started
    // or joined a thumbnail rendering.
    platform::IconImageRef icon(const std::string& url, double side, ThumbnailHandler handler = {});
    // Main thread. The cached icon, or null with the icon loaded on the prewarm queue and handed
    // to `handler` on the main queue (a regular file's thumbnail after it): a miss costs the
    // caller's turn no decoding.
    platform::IconImageRef cachedIconOrLoadLater(const std::string& url, double side,
                                                 ThumbnailHandler handler);
    // Loads the icons of `urls` in the background; `completion` runs on the main queue once each
    // of them and every thumbnail the batch waits for is cached (at once for an empty list).
    void prewarmIcons(const std::vector<std::string>& urls, double side,
                      std::function<void()> completion = {});

    // "<canonical path>|<side rounded>|<modification second>".
    static std::string cacheKey(const std::string& canonicalPath, double side,
                                std::int64_t modificationStamp);
    // Seconds since 2001 of the file's last change, whole; 0 when unreadable.
    static std::int64_t modificationStamp(const std::string& path);
    // About four bytes a point of the square, at least 1.
    static std::size_t cost(double side);
    // A regular file that is neither a folder, a package nor an application.
    static bool shouldRequestThumbnail(const std::string& canonicalPath);

    const platform::DispatchQueue& prewarmQueue() const { return prewarmQueue_; }
    LauncherIconStore& store() { return store_; }

private:
    struct Answer {
        platform::IconImageRef image;
        bool willCallHandler = false;
    };

    // A path resolved once, good while the same file answers at the unresolved path.
    struct ResolvedPath {
        std::string canonicalPath;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };

    // A request's canonical path and cache key.
    struct Located {
        std::string path;
        std::string key;
    };

    Answer iconAnswer(const std::string& url, double side, ThumbnailHandler handler);
    Located locate(const std::string& url, double side);
    std::string resolvedPath(const std::string& url,
                             const std::optional<platform::FileStatus>& status);
    bool registerThumbnailHandler(const std::string& key, ThumbnailHandler handler);
    std::vector<ThumbnailHandler> takeThumbnailHandlers(const std::string& key);
    void renderThumbnail(const std::string& path, const platform::IconImageRef& fallback,
                         const std::string& key, double side);
    void loadPrewarmBatch(const std::vector<std::string>& urls, double side,
                          std::function<void()> completion);

    LauncherIconStore store_{countLimit, totalCostLimit};
    platform::DispatchQueue prewarmQueue_;
    std::mutex stateLock_; // guards inFlightThumbnailHandlers_; held for no other call
    std::map<std::string, std::vector<ThumbnailHandler>> inFlightThumbnailHandlers_;
    std::mutex resolvedPathsLock_;
    std::unordered_map<std::string, ResolvedPath> resolvedPaths_;
};

// The backing scale of the primary display, 2 without one.
double launcherIconScreenScale();

} // namespace tarvello
