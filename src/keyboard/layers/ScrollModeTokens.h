#pragma once

#include <memory>
#include <mutex>

namespace tarvello {

// Lets work on another queue give up early: the main thread cancels, the work looks between its
// blocking calls.
class ScrollModeCancellationToken {
public:
    void cancel() {
        std::lock_guard guard(lock_);
        cancelled_ = true;
    }
    bool isCancelled() const {
        std::lock_guard guard(lock_);
        return cancelled_;
    }

private:
    mutable std::mutex lock_;
    bool cancelled_ = false;
};

// One per activation scan.
class ScrollModeActivationScanToken final : public ScrollModeCancellationToken {};
// One per document jump.
class ScrollModeDocumentBoundaryJumpToken final : public ScrollModeCancellationToken {};

using ScrollModeActivationScanTokenPtr = std::shared_ptr<ScrollModeActivationScanToken>;
using ScrollModeDocumentBoundaryJumpTokenPtr = std::shared_ptr<ScrollModeDocumentBoundaryJumpToken>;

} // namespace tarvello
