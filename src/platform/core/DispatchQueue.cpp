#include "platform/core/DispatchQueue.h"

#include "platform/core/Scheduler.h"

#include <atomic>

namespace tarvello::platform {

namespace {

std::uint64_t nextQueueIdentifier() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

DispatchQueue::DispatchQueue(std::string label, Kind kind, QualityOfService qos)
    : descriptor_(std::make_shared<QueueDescriptor>(QueueDescriptor{
          nextQueueIdentifier(), std::move(label), kind == Kind::concurrent, false, qos})) {}

DispatchQueue::DispatchQueue(MainTag)
    : descriptor_(std::make_shared<QueueDescriptor>(
          QueueDescriptor{nextQueueIdentifier(), "co.morvane.Tarvello.main", false, true,
                          QualityOfService::userInteractive})) {}

const DispatchQueue& DispatchQueue::main() {
    // Never destroyed: a worker thread still finishing at exit may post to it after the static
    // destructors ran.
    static const DispatchQueue& queue = *new DispatchQueue{MainTag{}};
    return queue;
}

void DispatchQueue::async(std::function<void()> block) const {
    async(WorkItem::make(std::move(block)));
}

void DispatchQueue::async(const WorkItemPtr& item) const {
    Scheduler::current().submit(*descriptor_, item, 0, 0);
}

void DispatchQueue::asyncAfter(double seconds, std::function<void()> block, double leeway) const {
    asyncAfter(seconds, WorkItem::make(std::move(block)), leeway);
}

void DispatchQueue::asyncAfter(double seconds, const WorkItemPtr& item, double leeway) const {
    Scheduler::current().submit(*descriptor_, item, seconds, leeway);
}

void DispatchQueue::sync(const std::function<void()>& block) const {
    Scheduler::current().runSync(*descriptor_, block);
}

bool MainQueue::isMainThread() {
    return Scheduler::current().isMainThread();
}

} // namespace tarvello::platform
