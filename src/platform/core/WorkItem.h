#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

namespace tarvello::platform {

// A cancellable block. Cancelling before it runs means it never runs; cancelling while it runs
// only marks it, so the block can look at isCancelled() itself.
class WorkItem final {
public:
    explicit WorkItem(std::function<void()> block, std::string name = {});

    static std::shared_ptr<WorkItem> make(std::function<void()> block, std::string name = {}) {
        return std::make_shared<WorkItem>(std::move(block), std::move(name));
    }

    void cancel() { cancelled_.store(true, std::memory_order_release); }
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }
    const std::string& name() const { return name_; }
    // The block's type, for the program's life: a lambda's names the function that posted it.
    const std::type_info& blockType() const { return block_.target_type(); }

    // Runs the block unless cancelled. Returns whether it ran.
    bool perform();

private:
    std::function<void()> block_;
    std::string name_;
    std::atomic<bool> cancelled_{false};
};

using WorkItemPtr = std::shared_ptr<WorkItem>;

} // namespace tarvello::platform
