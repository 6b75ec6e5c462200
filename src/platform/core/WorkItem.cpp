#include "platform/core/WorkItem.h"

namespace tarvello::platform {

WorkItem::WorkItem(std::function<void()> block, std::string name)
    : block_(std::move(block)), name_(std::move(name)) {}

bool WorkItem::perform() {
    if (isCancelled() || !block_) {
        return false;
    }
    block_();
    return true;
}

} // namespace tarvello::platform
