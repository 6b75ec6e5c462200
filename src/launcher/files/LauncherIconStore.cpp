#include "launcher/files/LauncherIconStore.h"

namespace tarvello {

platform::IconImageRef LauncherIconStore::image(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto found = entriesByKey_.find(key);
    if (found == entriesByKey_.end()) {
        return nullptr;
    }
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->image;
}

void LauncherIconStore::store(const std::string& key, platform::IconImageRef image,
                              std::size_t cost) {
    std::lock_guard lock(mutex_);
    if (const auto found = entriesByKey_.find(key); found != entriesByKey_.end()) {
        totalCost_ -= found->second->cost;
        entries_.erase(found->second);
        entriesByKey_.erase(found);
    }
    entries_.push_front({key, std::move(image), cost});
    entriesByKey_.emplace(key, entries_.begin());
    totalCost_ += cost;
    evictOverLimits();
}

void LauncherIconStore::evictOverLimits() {
    // The newest entry stays even when it alone is over the cost limit.
    while (entries_.size() > 1 && (entries_.size() > countLimit_ || totalCost_ > totalCostLimit_)) {
        const auto& oldest = entries_.back();
        totalCost_ -= oldest.cost;
        entriesByKey_.erase(oldest.key);
        entries_.pop_back();
    }
}

std::size_t LauncherIconStore::count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::size_t LauncherIconStore::totalCost() const {
    std::lock_guard lock(mutex_);
    return totalCost_;
}

} // namespace tarvello
