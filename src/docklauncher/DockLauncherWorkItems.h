#pragma once

#include "platform/core/DispatchQueue.h"
#include "platform/core/WorkItem.h"

#include <memory>
#include <utility>

namespace tarvello {

// Cancels a scheduled step, if any, and forgets it.
inline void cancelWorkItem(platform::WorkItemPtr& item) {
    if (item) {
        item->cancel();
        item.reset();
    }
}

// `step` (argument) on the main queue after `seconds`, holding its owner weakly: nothing runs
// once the owner is gone or the item was cancelled.
template <class Owner, class Argument>
platform::WorkItemPtr scheduleOnMainQueue(std::weak_ptr<Owner> owner, double seconds,
                                          void (Owner::*step)(Argument), Argument argument) {
    auto item = platform::WorkItem::make([owner = std::move(owner), step, argument] {
        if (auto self = owner.lock()) {
            ((*self).*step)(argument);
        }
    });
    platform::MainQueue::asyncAfter(seconds, item);
    return item;
}

} // namespace tarvello
