#include "bar/TarvelloWindowContextMenuController.h"

#include "platform/core/DispatchGroup.h"
#include "platform/core/DispatchQueue.h"
#include "runtime/LaunchSwitches.h"

#include <QPointer>
#include <QWidget>

namespace tarvello {

namespace {

constexpr std::size_t recentItemLimit = 20;

// One application menu on its way: what its two branches bring, and what must still hold
// when both are in.
struct Gathering {
    std::uint32_t windowID = 0;
    std::string name;
    std::string applicationKey;
    std::int64_t generation = 0;
    QPointer<QWidget> source;
    QString sourceIdentifier;
    bool snapshotHandled = false;
    ContextMenuSources::RecentItems recentItems;
    std::vector<LauncherAXMenuNode> roots;
    ResolvedMenuCommands resolved;
};

ContextMenuSources::RecentItems demoRecentFiles(const ContextMenuSources::RecentItems& items) {
    ContextMenuSources::RecentItems files;
    for (const auto& item : items) {
        if (item.kind == LauncherRecentItem::Kind::file && files.size() < recentItemLimit) {
            files.push_back(item);
        }
    }
    return files;
}

} // namespace

void TarvelloWindowContextMenuController::gatherApplicationMenu(std::uint32_t windowID,
                                                                std::string name,
                                                                std::string applicationKey,
                                                                QWidget& source) {
    auto state = std::make_shared<Gathering>();
    state->windowID = windowID;
    state->name = std::move(name);
    state->applicationKey = std::move(applicationKey);
    state->generation = presentationGeneration_;
    state->source = &source;
    state->sourceIdentifier = source.objectName();
    std::weak_ptr<TarvelloWindowContextMenuController> weak = weak_from_this();
    auto& sources = ContextMenuSources::current();
    platform::DispatchGroup group;

    group.enter();
    sources.requestSnapshot([weak, state, group](ContextMenuSources::RecentItems items) {
        // Only the first delivery counts.
        if (state->snapshotHandled) {
            return;
        }
        state->snapshotHandled = true;
        if (isDemoModeEnabled()) {
            state->recentItems = demoRecentFiles(items);
            group.leave();
            return;
        }
        ContextMenuSources::current().requestRecentDocuments(
            state->applicationKey, std::move(items), recentItemLimit,
            [weak, state, group](ContextMenuSources::RecentItems documents) {
                auto controller = weak.lock();
                if (controller && controller->presentationGeneration_ == state->generation) {
                    state->recentItems = std::move(documents);
                }
                group.leave();
            });
    });

    group.enter();
    auto process = sources.runningProcess(state->applicationKey);
    if (!process) {
        group.leave();
    } else {
        auto key = state->applicationKey;
        auto pid = *process;
        sources.menuCommandQueue().async([state, group, key, pid] {
            auto tree = ContextMenuSources::current().readApplicationMenuTree(pid, key);
            ResolvedMenuCommands byID;
            std::unordered_set<LauncherMenuCommandUsageKey> usageKeys;
            for (const auto& command : tree.commands) {
                byID.insert_or_assign(command.displayItem.id, command);
                usageKeys.insert(command.displayItem.usageKey);
            }
            platform::MainQueue::async([state, group, key, pid, roots = std::move(tree.rootNodes),
                                        byID = std::move(byID), usageKeys,
                                        complete = tree.isComplete]() mutable {
                auto& sources = ContextMenuSources::current();
                // A process that changed meanwhile: its commands are not this one's.
                if (sources.runningProcess(key) == pid) {
                    state->roots = std::move(roots);
                    state->resolved = std::move(byID);
                    // A read that met failures may lack commands: it prunes nothing.
                    if (complete) {
                        sources.scheduleMenuCommandUsagePrune(key, usageKeys);
                    }
                }
                group.leave();
            });
        });
    }

    group.notify(platform::DispatchQueue::main(), [weak, state] {
        auto controller = weak.lock();
        if (!controller || controller->presentationGeneration_ != state->generation) {
            return;
        }
        auto* source = state->source.data();
        if (!source || !source->window() || source->objectName() != state->sourceIdentifier) {
            return;
        }
        auto rows = ContextMenuSources::current().buildRows(state->applicationKey, state->roots,
                                                            state->recentItems);
        controller->popUpContextMenu(controller->makeApplicationMenu(state->windowID, state->name,
                                                                     state->applicationKey, rows,
                                                                     state->roots, state->resolved),
                                     *source);
    });
}

} // namespace tarvello
