#include "workspace/core/WindowQuery.h"

namespace tarvello {

using platform::DispatchQueue;
using platform::QualityOfService;

const DispatchQueue& makeAXQueryQueue() {
    static const DispatchQueue queue("co.morvane.Tarvello.ax-query",
                                     DispatchQueue::Kind::concurrent,
                                     QualityOfService::userInitiated);
    return queue;
}

const DispatchQueue& makeSpaceQueryQueue() {
    static const DispatchQueue queue("co.morvane.Tarvello.space-query",
                                     DispatchQueue::Kind::concurrent,
                                     QualityOfService::userInitiated);
    return queue;
}

void performWindowQuery(const DispatchQueue& queue, std::function<void()> work) {
    // Each query is its own unit of work; nothing here needs a drawing transaction or a pool.
    queue.async(std::move(work));
}

} // namespace tarvello
