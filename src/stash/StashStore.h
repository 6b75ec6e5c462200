#pragma once

#include "platform/core/ServiceSlot.h"
#include "stash/StashItem.h"

#include <vector>

namespace tarvello {

inline constexpr const char* TarvelloStashStoreItemsDidChange = "TarvelloStashStoreItemsDidChange";

// The shelf: what the user dropped on the Stash, oldest first, at most 24 entries and 64 MiB,
// in memory only. Every change posts TarvelloStashStoreItemsDidChange. Main thread.
class StashStore final {
public:
    static StashStore& shared();
    static platform::ServiceSlot<StashStore>& serviceSlot();

    const std::vector<StashItem>& items() const { return items_; }

    // Appends the items and trims the oldest to fit; the same file dropped twice is two entries.
    void addItems(std::vector<StashItem> newItems);
    void removeItem(const platform::UUID& identifier);

private:
    void publish(std::vector<StashItem> items);

    std::vector<StashItem> items_;
};

} // namespace tarvello
