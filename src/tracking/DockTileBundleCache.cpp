#include "tracking/DockTileBundleCache.h"

#include "launcher/catalog/ApplicationBundleInformation.h"
#include "tracking/DockBadgeReading.h"

namespace tarvello {

template <class Read, class Field>
auto DockTileBundleCache::cached(const platform::URL& bundle, Field Entry::*field, Read read) {
    auto key = bundle.path();
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        if (auto found = entries_.find(key); found != entries_.end() && found->second.*field) {
            return found->second.*field;
        }
        generation = generation_;
    }
    // Read without the lock: the file system may be slow.
    Field value = read();
    if (value) {
        std::lock_guard lock(mutex_);
        if (generation == generation_) {
            entries_[key].*field = value;
        }
    }
    return value;
}

DockTileBundleCache::Location DockTileBundleCache::location(const platform::URL& bundle) {
    return *cached(bundle, &Entry::location, [&] {
        return std::optional(
            Location{normalizedApplicationPath(bundle), isInDefaultUserFolder(bundle)});
    });
}

std::optional<std::string> DockTileBundleCache::bundleIdentifier(const platform::URL& bundle) {
    return cached(bundle, &Entry::identifier, [&]() -> std::optional<std::string> {
        auto identifier = bundleIdentifierOfBundle(bundle.path());
        if (!identifier || identifier->empty()) {
            return std::nullopt;
        }
        return identifier;
    });
}

void DockTileBundleCache::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    generation_ += 1;
}

} // namespace tarvello
