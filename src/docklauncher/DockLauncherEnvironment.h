#pragma once

#include "keyboard/DockClickInterceptionRecords.h"
#include "launcher/panel/LauncherDockClickInterceptionResolution.h"
#include "launcher/panel/LauncherDockIconResolver.h"
#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <optional>

namespace tarvello {

class LauncherPanelController;

// What the Dock launcher asks of its neighbours: the Launcher panel, the run mode, the displays,
// the pointer and the Dock tile lookups of one resolver client. The program's answers by
// default; tests give their own. Main thread.
class DockLauncherEnvironment {
public:
    explicit DockLauncherEnvironment(
        LauncherDockIconResolver::Client client = LauncherDockIconResolver::Client::dockActivation)
        : client_(client) {}
    virtual ~DockLauncherEnvironment() = default;

    virtual LauncherPanelController& launcherPanel();
    // Armed by the run mode, and never in demo mode.
    virtual bool isDockReopenAllowed() const;
    virtual bool isDockReopenArmed() const;
    virtual bool isDemoMode() const;
    // A desktop that never has a Dock (Linux) has no tile to intercept clicks on.
    virtual bool isDockAbsentByDesign() const;
    virtual bool isAccessibilityTrusted() const;
    virtual bool isDisplayTopologySettling() const;
    virtual std::optional<std::uint32_t> focusedWindowDisplayID() const;
    virtual platform::ScreenPoint mouseLocation() const;
    // Lets `processIdentifier` take activation from this program. The X11 desktop has no such
    // hand-over: the workspace's activation request that follows is the whole of it.
    virtual void yieldActivation(std::int32_t /*processIdentifier*/) {}

    // The Dock tile lookups of the activation client; an answer for a lookup superseded or
    // invalidated since is never delivered.
    virtual void resolveDockPanel(std::optional<platform::ScreenPoint> location,
                                  std::optional<std::uint32_t> displayID,
                                  LauncherDockIconResolver::PanelCompletion completion);
    virtual void resolveDockIcon(std::optional<std::uint32_t> displayID,
                                 platform::ScreenPoint location,
                                 LauncherDockIconResolver::IconCompletion completion);
    virtual void invalidateDockLookups();
    // The Launcher looks at a shared Dock click again at the token's next-resolution time.
    virtual void scheduleOutsideDismissalCheck(
        const DockLauncherPassThroughOutsideDismissalDeferralToken& token);

private:
    LauncherDockIconResolver::Client client_;
};

} // namespace tarvello
