#include "stash/StashStore.h"

#include "foundation/BudgetSelection.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/NotificationCenter.h"
#include "stash/StashItemFactory.h"

#include <algorithm>

namespace tarvello {

StashStore& StashStore::shared() {
    return serviceSlot().get();
}

platform::ServiceSlot<StashStore>& StashStore::serviceSlot() {
    static platform::ServiceSlot<StashStore> instance(
        [] { return std::make_shared<StashStore>(); });
    return instance;
}

void StashStore::addItems(std::vector<StashItem> newItems) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (newItems.empty()) {
        return;
    }
    auto combined = items_;
    std::move(newItems.begin(), newItems.end(), std::back_inserter(combined));
    std::vector<StashItem> kept;
    for (auto index : selectTrailingItemsWithinBudget(estimatedByteCounts(combined),
                                                      StashItemLimits::maximumItems,
                                                      StashItemLimits::maximumBytes)) {
        kept.push_back(std::move(combined[index]));
    }
    publish(std::move(kept));
}

void StashStore::removeItem(const platform::UUID& identifier) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto remaining = items_;
    auto removed =
        std::erase_if(remaining, [&](const StashItem& item) { return item.id == identifier; });
    if (removed > 0) {
        publish(std::move(remaining));
    }
}

void StashStore::publish(std::vector<StashItem> items) {
    if (items == items_) {
        return;
    }
    items_ = std::move(items);
    platform::NotificationCenter::defaultCenter().post(TarvelloStashStoreItemsDidChange, this);
}

} // namespace tarvello
