#include "stash/StashSourceApplicationTracker.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/WindowServer.h"
#include "platform/desktop/Workspace.h"
#include "stash/StashSourceApplication.h"

#include <cstdint>

namespace tarvello {

namespace {

std::optional<StashSourceApplication> resolveFrontmostApplication() {
    auto frontmost = platform::Workspace::current().frontmostApplication();
    return frontmost ? makeStashSourceApplication(*frontmost) : std::nullopt;
}

// The application whose window holds the contents, where the pasteboard tells: a copy made in
// an application behind the front one is its own.
std::optional<StashSourceApplication> resolveOwningApplication(const platform::Pasteboard& board) {
    auto window = board.contentsOwnerWindow();
    if (!window) {
        return std::nullopt;
    }
    auto list = platform::WindowServer::current().copyWindowList(
        platform::WindowListQuery::singleWindow(*window));
    auto owner = list && !list->empty() ? list->front().ownerProcessIdentifier : std::nullopt;
    const auto* process = owner ? owner->get<std::int64_t>() : nullptr;
    if (!process || *process <= 0 || *process > INT32_MAX) {
        return std::nullopt;
    }
    auto application = platform::Workspace::current().runningApplication(int(*process));
    return application ? makeStashSourceApplication(*application) : std::nullopt;
}

} // namespace

std::shared_ptr<StashSourceApplicationTracker> StashSourceApplicationTracker::make() {
    auto tracker = std::make_shared<StashSourceApplicationTracker>(Passkey{});
    tracker->lastExternalApplication_ = resolveFrontmostApplication();
    std::weak_ptr<StashSourceApplicationTracker> weak = tracker;
    tracker->activationObserver_ = platform::Workspace::current().notificationCenter().addObserver(
        platform::WorkspaceNotifications::didActivateApplication, nullptr,
        platform::DispatchQueue::main(), [weak](const platform::Notification& notification) {
            auto self = weak.lock();
            auto application = platform::applicationFromNotification(notification);
            if (!self || !application) {
                return;
            }
            // Our own panels and filtered processes never erase the last outside application.
            if (auto source = makeStashSourceApplication(*application)) {
                self->lastExternalApplication_ = std::move(source);
            }
        });
    return tracker;
}

StashSourceApplicationTracker& StashSourceApplicationTracker::shared() {
    return serviceSlot().get();
}

platform::ServiceSlot<StashSourceApplicationTracker>& StashSourceApplicationTracker::serviceSlot() {
    static platform::ServiceSlot<StashSourceApplicationTracker> instance(
        [] { return StashSourceApplicationTracker::make(); });
    return instance;
}

std::optional<StashSourceApplication> StashSourceApplicationTracker::currentExternalApplication() {
    if (auto source = resolveFrontmostApplication()) {
        lastExternalApplication_ = source;
        return source;
    }
    return lastExternalApplication_;
}

std::optional<StashSourceApplication> StashSourceApplicationTracker::sourceApplicationForPasteboard(
    const platform::Pasteboard& pasteboard) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!pasteboard.isGeneral()) {
        return currentExternalApplication();
    }
    auto changeCount = pasteboard.changeCount();
    if (auto found = sourceByGeneralPasteboardChangeCount_.find(changeCount);
        found != sourceByGeneralPasteboardChangeCount_.end()) {
        return found->second;
    }
    auto source = resolveOwningApplication(pasteboard);
    if (source) {
        platform::Log::component("Stash", "a copy is credited to " + source->displayName +
                                              ", whose window holds it");
    } else {
        source = currentExternalApplication();
    }
    if (source) {
        store(changeCount, *source);
    }
    return source;
}

void StashSourceApplicationTracker::recordSourceApplication(
    const std::optional<StashSourceApplication>& source, const platform::Pasteboard& pasteboard) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (source && pasteboard.isGeneral()) {
        store(pasteboard.changeCount(), *source);
    }
}

void StashSourceApplicationTracker::store(std::int64_t changeCount,
                                          const StashSourceApplication& source) {
    sourceByGeneralPasteboardChangeCount_.insert_or_assign(changeCount, source);
    if (sourceByGeneralPasteboardChangeCount_.size() <= maximumCreditsBeforePruning) {
        return;
    }
    const auto oldestKept = changeCount - static_cast<std::int64_t>(maximumCreditsBeforePruning);
    std::erase_if(sourceByGeneralPasteboardChangeCount_, [&](const auto& entry) {
        return entry.first != changeCount && entry.first <= oldestKept;
    });
}

} // namespace tarvello
