#include "launcher/catalog/LauncherCatalog.h"

#include "platform/fs/Paths.h"

#include <list>
#include <mutex>
#include <unordered_map>

namespace tarvello {

namespace {

// Added dates by resolved bundle path; the least recently used entry goes first when full.
class AddedDateCache {
public:
    std::optional<platform::Date> find(const std::string& path) {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(path);
        if (found == entries_.end()) {
            return std::nullopt;
        }
        order_.splice(order_.end(), order_, found->second.position);
        return found->second.date;
    }

    void store(const std::string& path, platform::Date date) {
        std::lock_guard lock(mutex_);
        if (auto found = entries_.find(path); found != entries_.end()) {
            found->second.date = date;
            order_.splice(order_.end(), order_, found->second.position);
            return;
        }
        if (entries_.size() >= LauncherCatalog::addedDateCacheLimit) {
            entries_.erase(order_.front());
            order_.pop_front();
        }
        order_.push_back(path);
        entries_.emplace(path, Entry{date, std::prev(order_.end())});
    }

    void remove(const std::string& path) {
        std::lock_guard lock(mutex_);
        if (auto found = entries_.find(path); found != entries_.end()) {
            order_.erase(found->second.position);
            entries_.erase(found);
        }
    }

private:
    struct Entry {
        platform::Date date;
        std::list<std::string>::iterator position;
    };

    std::mutex mutex_;
    std::list<std::string> order_;
    std::unordered_map<std::string, Entry> entries_;
};

AddedDateCache& addedDateCache() {
    static AddedDateCache cache;
    return cache;
}

// The added date of the application at `url`, cached under `key`, its canonical path.
std::optional<platform::Date>
addedDateOf(const std::string& url, const std::string& key,
            const std::optional<LauncherApplicationResourceValues>& values) {
    auto& cache = addedDateCache();
    if (values) {
        auto date = preferredAddedDate(*values);
        if (date) {
            cache.store(key, *date);
        } else {
            cache.remove(key);
        }
        return date;
    }
    if (auto cached = cache.find(key)) {
        return cached;
    }
    auto read = readApplicationResourceValues(url);
    auto date = read ? preferredAddedDate(*read) : std::nullopt;
    if (date) {
        cache.store(key, *date);
    }
    return date;
}

} // namespace

std::optional<platform::Date> LauncherCatalog::applicationAddedDate(
    const std::string& url, const std::optional<LauncherApplicationResourceValues>& values) {
    return addedDateOf(url, platform::canonicalPath(url), values);
}

std::optional<platform::Date>
LauncherCatalog::resolvedApplicationAddedDate(const std::string& canonicalPath) {
    return addedDateOf(canonicalPath, canonicalPath, std::nullopt);
}

} // namespace tarvello
