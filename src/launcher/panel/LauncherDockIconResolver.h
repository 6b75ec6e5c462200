#pragma once

#include "launcher/catalog/LauncherDockDisplayDescriptor.h"
#include "launcher/catalog/LauncherDockEdge.h"
#include "launcher/catalog/LauncherDockPanelResolution.h"
#include "launcher/panel/LauncherDockClickInterceptionResolution.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvello {

// Finds this program's own tile in the Dock and turns it into a Launcher placement. The
// Accessibility walk runs on the instance's own serial queue; screens and the Dock process are
// read on the main thread, before the walk and again when its answer is delivered there. Each
// request raises the instance's generation, so only the latest request of an instance completes.
class LauncherDockIconResolver final
    : public std::enable_shared_from_this<LauncherDockIconResolver> {
public:
    static constexpr const char* queryQueueLabel = "co.morvane.Tarvello.launcher-dock-icon";
    static constexpr const char* passThroughValidationQueueLabel =
        "co.morvane.Tarvello.launcher-dock-pass-through-validation";
    static constexpr double retryDelay = 0.08;

    // One instance per client, so that no client's request cancels another's.
    enum class Client { dockActivation, dockClickInterception, panelAnchor, keyboardPresentation };

    // What the placement needs of the main thread's world.
    struct Snapshot {
        std::optional<std::int32_t> dockProcessIdentifier;
        double primaryScreenMaxY = 0;
        std::optional<LauncherDockEdge> dockEdge; // none: an orientation of no known edge
        std::optional<platform::ScreenPoint> fallbackMouseLocation;
        std::optional<std::uint32_t> preferredDisplayID;
        std::vector<LauncherDockDisplayDescriptor> displays; // screens with a number, in order
    };

    using PanelCompletion = std::function<void(std::optional<LauncherDockPanelResolution>)>;
    using IconCompletion =
        std::function<void(std::optional<LauncherDockClickInterceptionResolution>)>;
    using PassThroughCompletion = std::function<void(std::optional<platform::DesktopRect> tileFrame,
                                                     std::uint64_t uptimeNanoseconds)>;

    // Made on first use, kept for the life of the process.
    static const std::shared_ptr<LauncherDockIconResolver>& instance(Client client);
    static std::shared_ptr<LauncherDockIconResolver> make();

    // Where the panel goes beside the tile; at the Dock's edge when the tile is not found, at
    // once when no Dock runs. None only without a display. Main thread; completes on it.
    void resolveDockPanelResolution(std::optional<platform::ScreenPoint> fallbackMouseLocation,
                                    std::optional<std::uint32_t> preferredDisplayID,
                                    PanelCompletion completion);
    // The exact tile for intercepting Dock clicks; none unless it was found on a display of the
    // same Dock process. Main thread; completes on it.
    void resolveDockIcon(std::optional<std::uint32_t> preferredDisplayID,
                         platform::ScreenPoint clickLocation, IconCompletion completion);
    // Whether the tile lies under `point` (top-left coordinates) before the uptime deadline.
    // Any thread; completes on the validation queue with the uptime after the Dock check.
    static void validateDockPassThrough(std::int32_t dockProcessIdentifier,
                                        std::uint64_t deadlineNanoseconds,
                                        platform::DesktopPoint point,
                                        PassThroughCompletion completion);

    // The two synchronous steps, for a Dock-edge placement without any Accessibility query.
    // Main thread.
    static Snapshot makeSnapshot(std::optional<platform::ScreenPoint> fallbackMouseLocation,
                                 std::optional<std::uint32_t> preferredDisplayID);
    static std::optional<LauncherDockPanelResolution>
    panelResolution(const std::optional<platform::DesktopRect>& rawFrame, const Snapshot& snapshot);

    // Drops every answer still on its way. Main thread.
    void invalidate() { ++resolutionGeneration_; }
    std::uint64_t resolutionGeneration() const { return resolutionGeneration_; }
    const platform::DispatchQueue& queryQueue() const { return queryQueue_; }

    // The Dock process the main thread last saw, for threads that must not ask the workspace.
    static std::optional<std::int32_t> recordedDockProcessIdentifier();
    // Keeps that record current as applications launch and quit. Main thread.
    [[nodiscard]] static platform::ObserverToken trackDockProcess();

private:
    struct Passkey {};

public:
    explicit LauncherDockIconResolver(Passkey);

private:
    platform::DispatchQueue queryQueue_;
    std::uint64_t resolutionGeneration_ = 0;
};

} // namespace tarvello
