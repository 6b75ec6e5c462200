#pragma once

#include "platform/core/WorkItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace tarvello::platform {

enum class QualityOfService {
    userInteractive,
    userInitiated,
    standard,
    utility,
    background,
    unspecified
};

struct QueueDescriptor {
    std::uint64_t identifier = 0;
    std::string label;
    bool concurrent = false;
    bool main = false;
    QualityOfService qos = QualityOfService::unspecified;
};

// A labelled queue of work. Copies name the same queue. Work runs on whatever executes the
// installed scheduler: the program's thread pool, or the test scheduler's deterministic turns.
class DispatchQueue {
public:
    enum class Kind { serial, concurrent };

    explicit DispatchQueue(std::string label, Kind kind = Kind::serial,
                           QualityOfService qos = QualityOfService::unspecified);

    static const DispatchQueue& main();

    void async(std::function<void()> block) const;
    void async(const WorkItemPtr& item) const;
    void asyncAfter(double seconds, std::function<void()> block, double leeway = 0) const;
    void asyncAfter(double seconds, const WorkItemPtr& item, double leeway = 0) const;

    // Runs the block on the queue and waits for it. Once the scheduler has shut down the block
    // may not run: a result then is the value-initialized one.
    void sync(const std::function<void()>& block) const;

    template <class F>
    requires(!std::is_void_v<std::invoke_result_t<F>>) auto sync(F&& block) const
        -> std::invoke_result_t<F> {
        std::optional<std::invoke_result_t<F>> result;
        sync(std::function<void()>([&] { result.emplace(block()); }));
        return result ? std::move(*result) : std::invoke_result_t<F>{};
    }

    const std::string& label() const { return descriptor_->label; }
    bool isMain() const { return descriptor_->main; }
    bool isConcurrent() const { return descriptor_->concurrent; }
    const QueueDescriptor& descriptor() const { return *descriptor_; }

    bool operator==(const DispatchQueue& other) const {
        return descriptor_->identifier == other.descriptor_->identifier;
    }

private:
    struct MainTag {};
    explicit DispatchQueue(MainTag);

    std::shared_ptr<const QueueDescriptor> descriptor_;
};

// The main queue: every model object, view and observer lives on it.
struct MainQueue {
    static void async(std::function<void()> block) {
        DispatchQueue::main().async(std::move(block));
    }
    static void async(const WorkItemPtr& item) { DispatchQueue::main().async(item); }
    static void asyncAfter(double seconds, std::function<void()> block, double leeway = 0) {
        DispatchQueue::main().asyncAfter(seconds, std::move(block), leeway);
    }
    static void asyncAfter(double seconds, const WorkItemPtr& item, double leeway = 0) {
        DispatchQueue::main().asyncAfter(seconds, item, leeway);
    }
    static void sync(const std::function<void()>& block) { DispatchQueue::main().sync(block); }
    static bool isMainThread();
};

} // namespace tarvello::platform
