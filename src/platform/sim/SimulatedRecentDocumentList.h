#pragma once

#include "platform/desktop/RecentDocumentList.h"

#include <mutex>

namespace tarvello::platform {

// A recent-documents list a test scripts: its items (none for one that does not resolve) or a
// list that cannot be read.
class SimulatedRecentDocumentList final : public RecentDocumentList {
public:
    using Items = std::optional<std::vector<std::optional<std::string>>>;

    Items items() override {
        std::lock_guard lock(mutex_);
        ++reads_;
        return items_;
    }
    void setItems(Items items) {
        std::lock_guard lock(mutex_);
        items_ = std::move(items);
    }
    int readCount() const {
        std::lock_guard lock(mutex_);
        return reads_;
    }

private:
    mutable std::mutex mutex_;
    Items items_ = std::vector<std::optional<std::string>>{};
    int reads_ = 0;
};

} // namespace tarvello::platform
