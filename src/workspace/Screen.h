#pragma once

#include "platform/core/WorkItem.h"
#include "platform/desktop/Geometry.h"
#include "tracking/Windows.h"
#include "workspace/ScreenSpaceRefreshCoordinator.h"
#include "workspace/ScreenSpaceSnapshot.h"
#include "workspace/Tarvello.h"
#include "workspace/core/Space.h"
#include "workspace/core/WindowOrderRecovery.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tarvello {

// What a display's bar shows, built from the models: the windows of its current Space, the
// other Spaces by the window that stands for each, and last-accessed records gone stale.
struct BarItems {
    std::vector<WindowPtr> windows;
    std::vector<TarvelloSpaceItem> compactSpaceItems;
    std::vector<TarvelloSpaceItem> expandedSpaceItems;
    std::set<std::uint32_t> staleLastAccessedWindowIDs;
};

// The reading of the window table for one display's bar items, a part at a time: thousands of
// windows are read over several main-queue turns. Made by `Screen::beginBarItems`.
class BarItemsScan;

// One display as the workspace knows it: its frame, its Spaces as the last stable snapshot
// read them, and its bar. Main thread only; the snapshot is read on the space-query queue.
class Screen final : public std::enable_shared_from_this<Screen> {
public:
    Screen(std::uint32_t displayID, platform::ScreenRect frame)
        : displayID(displayID), frame(frame) {}
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    const std::uint32_t displayID;
    platform::ScreenRect frame;
    std::optional<std::uint64_t> currentSpaceID;
    std::optional<SLSSpaceType> currentSpaceType;
    std::vector<std::uint64_t> spaceIDs;
    std::shared_ptr<Tarvello> tarvello;
    ScreenSpaceRefreshCoordinator spaceRefreshCoordinator;
    int inconsistentSpaceSnapshotRetryCount = 0;
    platform::WorkItemPtr inconsistentSpaceSnapshotRetryWorkItem;
    std::optional<WindowOrderRecoveryActivityToken> inconsistentSpaceSnapshotRetryRecoveryActivity;
    // Counts the lists handed to the bar, so that lists made earlier never replace newer ones.
    std::uint64_t barItemsGeneration = 0;

    // Snapshots. Nothing is asked in demo mode or while displays settle.
    void requestSpaceSnapshot();
    void restartSpaceSnapshotQuery(std::uint64_t generation);
    void completeSpaceSnapshotQuery(std::uint64_t generation, const ScreenSpaceSnapshot& snapshot);
    void scheduleSpaceSnapshotRetry();
    void cancelSpaceSnapshotRetry();
    void applySpaceSnapshot(const ScreenSpaceSnapshot& snapshot);

    // Bar items (nothing is written but the use of remembered orders).
    std::vector<SpacePtr> spaces() const;
    BarItems makeBarItems() const;
    // The same lists, the window table read `windowsEach` windows at a time: `continueBarItems`
    // is true once it is all read, and `finishBarItems` then makes the lists. Windows that came
    // into a part already read wait for the next rebuild, which their change asks for.
    std::shared_ptr<BarItemsScan> beginBarItems() const;
    bool continueBarItems(BarItemsScan& scan, std::size_t windowsEach) const;
    BarItems finishBarItems(BarItemsScan& scan) const;
    // False once the Space the reading began on is no longer the current one: finishing would
    // read the whole table again at once.
    bool isBarItemsScanCurrent(const BarItemsScan& scan) const;
    // Lets a finished reading go a part a turn: it holds every window of the table.
    static void releaseBarItemsScan(std::shared_ptr<BarItemsScan> scan);
    void refreshBarItems(WindowsViewSpaceSwitchTransition transition);
    // Hands lists made by `makeBarItems` to the bar, as `refreshBarItems` does.
    void applyBarItems(BarItems items, WindowsViewSpaceSwitchTransition transition);
};

using ScreenPtr = std::shared_ptr<Screen>;

// The direction of a Space switch by the two Spaces' places in the display's list.
WindowsViewSpaceSwitchTransition spaceSwitchTransition(std::optional<std::uint64_t> oldSpaceID,
                                                       std::uint64_t newSpaceID,
                                                       const std::vector<std::uint64_t>& spaceIDs);

// A window's title on the bar: its cleaned title, else its application's name, else
// "Window <number>".
std::string barItemTitle(const Window& window);

} // namespace tarvello
