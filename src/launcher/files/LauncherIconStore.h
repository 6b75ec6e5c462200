#pragma once

#include "platform/desktop/FileIcons.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tarvello {

// Images by key within a count and a total cost: storing past either limit forgets the least
// recently used entries. Safe on any thread.
class LauncherIconStore final {
public:
    LauncherIconStore(std::size_t countLimit, std::size_t totalCostLimit)
        : countLimit_(countLimit), totalCostLimit_(totalCostLimit) {}

    platform::IconImageRef image(const std::string& key);
    void store(const std::string& key, platform::IconImageRef image, std::size_t cost);

    std::size_t count() const;
    std::size_t totalCost() const;

private:
    struct Entry {
        std::string key;
        platform::IconImageRef image;
        std::size_t cost = 0;
    };

    void evictOverLimits();

    const std::size_t countLimit_;
    const std::size_t totalCostLimit_;
    mutable std::mutex mutex_;
    std::list<Entry> entries_; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> entriesByKey_;
    std::size_t totalCost_ = 0;
};

} // namespace tarvello
