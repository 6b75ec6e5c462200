#pragma once

#include "docklauncher/DockLauncherClickInterceptRegistry.h"
#include "launcher/panel/LauncherPanelServices.h"

#include <deque>
#include <memory>

namespace tarvello {

class DockLauncherClickInterceptor;

// The Launcher panel's side of the Dock launcher: its scroll-entry holds, its Dock toggle and
// its outside clicks go to the shared registries. The Launcher's own identity and deferral types
// are converted here and nowhere else.
class DockLauncherPanelBridge final : public LauncherPanelDockLauncher,
                                      public std::enable_shared_from_this<DockLauncherPanelBridge> {
public:
    explicit DockLauncherPanelBridge(std::shared_ptr<DockLauncherClickInterceptRegistry> registry =
                                         DockLauncherClickInterceptRegistry::sharedPointer());
    // The program's Launcher panel talks to this one.
    static const std::shared_ptr<DockLauncherPanelBridge>& shared();
    // Tests answer the tile questions with an interceptor of their own.
    void setInterceptor(std::weak_ptr<DockLauncherClickInterceptor> interceptor) {
        interceptor_ = std::move(interceptor);
    }

    void settlePassThroughState(bool acceptsNextCycle) override;
    void discardPendingValidatedPassThroughClose() override;
    bool isResolutionPending() const override;
    bool cancelPendingResolutionRestoringOrigin() override;
    void cancelPendingResolution() override;
    std::optional<LauncherDockIconAnchor> currentDockAnchor() const override;
    std::optional<LauncherDockPanelResolution> keyboardPresentationResolution() const override;
    bool insertVisibleLauncherScrollBoundaryOwner() override;
    bool removeVisibleLauncherScrollBoundaryOwner() override;
    bool insertKeyboardDockResolutionScrollBoundaryOwner() override;
    bool removeKeyboardDockResolutionScrollBoundaryOwner() override;
    void updateVisibleLauncherDockToggle(bool isVisible,
                                         std::optional<platform::DesktopRect> frame) override;
    LauncherGlobalMouseResolution resolveGlobalMouseEvent(std::int64_t eventNumber,
                                                          std::uint64_t uptimeNanoseconds,
                                                          platform::DesktopPoint location) override;
    bool isVisibleCloseCurrent(const LauncherDockClickIdentity& identity) override;
    // The registry's answer goes to the click interceptor's resolved-event handler.
    void resolveDeferredOutsideDismissal(const LauncherDockClickDeferral& deferral) override;
    // Main thread: the Launcher looks at this click again at the token's next-resolution time.
    void scheduleOutsideDismissalCheck(
        const DockLauncherPassThroughOutsideDismissalDeferralToken& token);

private:
    std::shared_ptr<DockLauncherClickInterceptRegistry> registry_;
    std::optional<std::weak_ptr<DockLauncherClickInterceptor>> interceptor_;
    // The Launcher's deferral carries less than the registry matches on: the full tokens of the
    // checks still scheduled (main thread; a handful at most).
    std::deque<DockLauncherPassThroughOutsideDismissalDeferralToken> scheduledDeferrals_;

    LauncherDockClickDeferral
    remember(const DockLauncherPassThroughOutsideDismissalDeferralToken& token);
};

} // namespace tarvello
