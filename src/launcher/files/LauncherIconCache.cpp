#include "launcher/files/LauncherIconCache.h"

#include "platform/core/DispatchGroup.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/UniformTypes.h"
#include "platform/desktop/WindowServer.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"

#include <cmath>
#include <set>

namespace tarvello {

LauncherIconCache& LauncherIconCache::shared() {
    static const auto instance = make();
    return *instance;
}

std::shared_ptr<LauncherIconCache> LauncherIconCache::make() {
    return std::make_shared<LauncherIconCache>(Passkey{});
}

LauncherIconCache::LauncherIconCache(Passkey)
    : prewarmQueue_("co.morvane.Tarvello.launcher-icon-cache",
                    platform::DispatchQueue::Kind::serial, platform::QualityOfService::utility) {}

std::string LauncherIconCache::cacheKey(const std::string& canonicalPath, double side,
                                        std::int64_t modificationStamp) {
    return canonicalPath + "|" + std::to_string(std::llround(side)) + "|" +
           std::to_string(modificationStamp);
}

namespace {

// Resolved paths remembered at most: a few times what the image cache holds.
constexpr std::size_t resolvedPathLimit = 4 * LauncherIconCache::countLimit;

std::int64_t stampOf(const std::optional<platform::FileStatus>& status) {
    if (!status) {
        return 0;
    }
    return static_cast<std::int64_t>(
        std::trunc(status->modificationDate.secondsSinceReferenceDate));
}

} // namespace

std::int64_t LauncherIconCache::modificationStamp(const std::string& path) {
    return stampOf(platform::fileStatus(path, platform::LinkHandling::follow));
}

std::size_t LauncherIconCache::cost(double side) {
    const double bytes = std::trunc(4 * side * side);
    return bytes >= 1 ? static_cast<std::size_t>(bytes) : 1;
}

bool LauncherIconCache::shouldRequestThumbnail(const std::string& canonicalPath) {
    const auto status = platform::fileStatus(canonicalPath, platform::LinkHandling::follow);
    if (!status || status->isDirectory() || !status->isRegularFile()) {
        return false;
    }
    const auto extension = platform::pathExtension(canonicalPath);
    if (platform::lowercased(extension) == "app") {
        return false;
    }
    // A file that names a package type is still a file here: only folders are packages.
    return true;
}

platform::IconImageRef LauncherIconCache::icon(const std::string& url, double side,
                                               ThumbnailHandler handler) {
    return iconAnswer(url, side, std::move(handler)).image;
}

platform::IconImageRef LauncherIconCache::cachedIconOrLoadLater(const std::string& url, double side,
                                                                ThumbnailHandler handler) {
    if (auto cached = store_.image(locate(url, side).key)) {
        return cached;
    }
    prewarmQueue_.async([weak = weak_from_this(), url, side, handler = std::move(handler)] {
        auto cache = weak.lock();
        if (!cache) {
            return;
        }
        auto loaded = cache->iconAnswer(url, side, handler).image;
        platform::MainQueue::async([handler, loaded = std::move(loaded)] { handler(loaded); });
    });
    return nullptr;
}

LauncherIconCache::Located LauncherIconCache::locate(const std::string& url, double side) {
    // One status call answers a cached icon: following the links reaches the same file as the
    // canonical path, so its change second is the key's and its identity vouches for the path.
    const auto status = platform::fileStatus(url, platform::LinkHandling::follow);
    auto path = resolvedPath(url, status);
    auto key = cacheKey(path, side, stampOf(status));
    return {std::move(path), std::move(key)};
}

LauncherIconCache::Answer LauncherIconCache::iconAnswer(const std::string& url, double side,
                                                        ThumbnailHandler handler) {
    const auto located = locate(url, side);
    const auto& path = located.path;
    const auto& key = located.key;
    if (auto cached = store_.image(key)) {
        return {std::move(cached), false};
    }
    auto icon = platform::FileIconSource::current().iconForFile(path, side);
    if (!shouldRequestThumbnail(path)) {
        store_.store(key, icon, cost(side));
        return {std::move(icon), false};
    }
    const bool hasHandler = static_cast<bool>(handler);
    if (registerThumbnailHandler(key, std::move(handler))) {
        prewarmQueue_.async([weak = weak_from_this(), path, icon, key, side] {
            if (auto cache = weak.lock()) {
                cache->renderThumbnail(path, icon, key, side);
            }
        });
    }
    return {std::move(icon), hasHandler};
}

std::string LauncherIconCache::resolvedPath(const std::string& url,
                                            const std::optional<platform::FileStatus>& status) {
    if (!status || !url.starts_with('/')) {
        return platform::canonicalPath(url);
    }
    {
        std::lock_guard lock(resolvedPathsLock_);
        const auto found = resolvedPaths_.find(url);
        if (found != resolvedPaths_.end() && found->second.device == status->device &&
            found->second.inode == status->inode) {
            return found->second.canonicalPath;
        }
    }
    auto path = platform::canonicalPath(url);
    std::lock_guard lock(resolvedPathsLock_);
    if (resolvedPaths_.size() >= resolvedPathLimit) {
        resolvedPaths_.clear();
    }
    resolvedPaths_.insert_or_assign(url, ResolvedPath{path, status->device, status->inode});
    return path;
}

bool LauncherIconCache::registerThumbnailHandler(const std::string& key, ThumbnailHandler handler) {
    std::lock_guard lock(stateLock_);
    auto [entry, isNew] = inFlightThumbnailHandlers_.try_emplace(key);
    if (handler) {
        entry->second.push_back(std::move(handler));
    }
    return isNew;
}

std::vector<LauncherIconCache::ThumbnailHandler>
LauncherIconCache::takeThumbnailHandlers(const std::string& key) {
    std::lock_guard lock(stateLock_);
    const auto found = inFlightThumbnailHandlers_.find(key);
    if (found == inFlightThumbnailHandlers_.end()) {
        return {};
    }
    auto handlers = std::move(found->second);
    inFlightThumbnailHandlers_.erase(found);
    return handlers;
}

void LauncherIconCache::renderThumbnail(const std::string& path,
                                        const platform::IconImageRef& fallback,
                                        const std::string& key, double side) {
    auto image =
        platform::FileIconSource::current().thumbnail(path, side, launcherIconScreenScale());
    if (!image) {
        image = fallback;
    }
    store_.store(key, image, cost(side));
    auto handlers = takeThumbnailHandlers(key);
    if (handlers.empty()) {
        return;
    }
    platform::MainQueue::async([handlers = std::move(handlers), image] {
        for (const auto& handler : handlers) {
            handler(image);
        }
    });
}

void LauncherIconCache::prewarmIcons(const std::vector<std::string>& urls, double side,
                                     std::function<void()> completion) {
    if (urls.empty()) {
        if (completion) {
            completion();
        }
        return;
    }
    std::vector<std::string> unique;
    std::set<std::string> seen;
    for (const auto& url : urls) {
        if (seen.insert(platform::canonicalPath(url)).second) {
            unique.push_back(url);
        }
    }
    prewarmQueue_.async([weak = weak_from_this(), unique = std::move(unique), side,
                         completion = std::move(completion)]() mutable {
        if (auto cache = weak.lock()) {
            cache->loadPrewarmBatch(unique, side, std::move(completion));
        }
    });
}

void LauncherIconCache::loadPrewarmBatch(const std::vector<std::string>& urls, double side,
                                         std::function<void()> completion) {
    const platform::DispatchGroup group;
    for (const auto& url : urls) {
        group.enter();
        const auto answer = iconAnswer(url, side, [group](const auto&) { group.leave(); });
        if (!answer.willCallHandler) {
            group.leave();
        }
    }
    if (completion) {
        group.notify(platform::DispatchQueue::main(), std::move(completion));
    }
}

double launcherIconScreenScale() {
    const auto displays = platform::Desktop::current().windowServer().displays();
    return displays.empty() ? 2 : displays.front().backingScaleFactor;
}

} // namespace tarvello
