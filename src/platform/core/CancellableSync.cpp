#include "platform/core/CancellableSync.h"

namespace tarvello::platform {

void CancellableSync::cancel() {
    {
        std::lock_guard lock(state_->mutex);
        state_->isCancelled = true;
    }
    state_->condition.notify_all();
}

void CancellableSync::reopen() {
    std::lock_guard lock(state_->mutex);
    state_->isCancelled = false;
}

} // namespace tarvello::platform
