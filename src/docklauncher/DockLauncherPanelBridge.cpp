#include "docklauncher/DockLauncherPanelBridge.h"

#include "docklauncher/DockLauncherActivationController.h"
#include "docklauncher/DockLauncherAutomaticScrollBoundaryRegistry.h"
#include "docklauncher/DockLauncherClickInterceptor.h"
#include "keyboard/KeyboardLayerServices.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/core/Clock.h"

#include <algorithm>

namespace tarvello {

using Owner = DockLauncherAutomaticScrollBoundaryOwner;

namespace {

// More scheduled checks than this are stale clicks; the oldest go first.
constexpr std::size_t maximumScheduledDeferrals = 8;

DockLauncherAutomaticScrollBoundaryRegistry& boundaries() {
    return DockLauncherAutomaticScrollBoundaryRegistry::shared();
}

std::uint64_t now() {
    return platform::Clock::current().uptimeNanoseconds();
}

LauncherDockClickIdentity identityOf(const DockLauncherPassThroughCloseDismissalToken& token) {
    return {token.cycleIdentifier, token.eventTapLifecycleGeneration,
            token.requiredVisibleLauncherToggleGeneration};
}

LauncherDockClickIdentity
identityOf(const DockLauncherPassThroughOutsideDismissalDeferralToken& token) {
    return {token.cycleIdentifier, token.eventTapLifecycleGeneration,
            token.requiredVisibleLauncherToggleGeneration};
}

DockLauncherPassThroughCloseDismissalToken dismissalOf(const LauncherDockClickIdentity& identity) {
    return {identity.physicalMouseDownSequence, identity.eventTapLifecycleGeneration,
            identity.visibleLauncherDockToggleGeneration};
}

bool isSameCheck(const DockLauncherPassThroughOutsideDismissalDeferralToken& token,
                 const LauncherDockClickDeferral& deferral) {
    return identityOf(token) == deferral.identity &&
           token.nextResolutionDeadlineUptimeNanoseconds == deferral.deadlineUptimeNanoseconds;
}

DockLauncherActivationController& activation() {
    return *DockLauncherActivationController::shared();
}

} // namespace

DockLauncherPanelBridge::DockLauncherPanelBridge(
    std::shared_ptr<DockLauncherClickInterceptRegistry> registry)
    : registry_(std::move(registry)) {}

const std::shared_ptr<DockLauncherPanelBridge>& DockLauncherPanelBridge::shared() {
    static const auto bridge = std::make_shared<DockLauncherPanelBridge>();
    return bridge;
}

namespace {

std::shared_ptr<DockLauncherClickInterceptor>
interceptorOf(const std::optional<std::weak_ptr<DockLauncherClickInterceptor>>& chosen) {
    return chosen ? chosen->lock() : DockLauncherClickInterceptor::shared();
}

} // namespace

std::optional<LauncherDockIconAnchor> DockLauncherPanelBridge::currentDockAnchor() const {
    auto interceptor = interceptorOf(interceptor_);
    auto resolution = interceptor ? interceptor->currentDockAnchorResolution() : std::nullopt;
    return resolution ? std::optional(resolution->anchor) : std::nullopt;
}

std::optional<LauncherDockPanelResolution>
DockLauncherPanelBridge::keyboardPresentationResolution() const {
    auto interceptor = interceptorOf(interceptor_);
    return interceptor ? interceptor->keyboardPresentationResolution() : std::nullopt;
}

void DockLauncherPanelBridge::settlePassThroughState(bool acceptsNextCycle) {
    registry_->revalidatePassThroughVisibleClose(acceptsNextCycle, now());
    activation().resolvePendingValidatedPassThroughClose(acceptsNextCycle);
}

void DockLauncherPanelBridge::discardPendingValidatedPassThroughClose() {
    activation().discardPendingValidatedPassThroughClose();
}

bool DockLauncherPanelBridge::isResolutionPending() const {
    return activation().isResolutionPending();
}

bool DockLauncherPanelBridge::cancelPendingResolutionRestoringOrigin() {
    return activation().cancelPendingResolutionRestoringOrigin();
}

void DockLauncherPanelBridge::cancelPendingResolution() {
    activation().cancelPendingResolution();
}

bool DockLauncherPanelBridge::insertVisibleLauncherScrollBoundaryOwner() {
    return boundaries().insert(Owner::visibleLauncher);
}

bool DockLauncherPanelBridge::removeVisibleLauncherScrollBoundaryOwner() {
    return boundaries().remove(Owner::visibleLauncher);
}

bool DockLauncherPanelBridge::insertKeyboardDockResolutionScrollBoundaryOwner() {
    return boundaries().insert(Owner::keyboardDockResolution);
}

bool DockLauncherPanelBridge::removeKeyboardDockResolutionScrollBoundaryOwner() {
    return boundaries().remove(Owner::keyboardDockResolution);
}

void DockLauncherPanelBridge::updateVisibleLauncherDockToggle(
    bool isVisible, std::optional<platform::DesktopRect> frame) {
    registry_->updateVisibleLauncherDockToggle(isVisible, frame);
}

LauncherGlobalMouseResolution DockLauncherPanelBridge::resolveGlobalMouseEvent(
    std::int64_t eventNumber, std::uint64_t uptimeNanoseconds, platform::DesktopPoint location) {
    using Kind = DockLauncherGlobalMouseResolution::Kind;
    const auto resolution =
        registry_->resolveGlobalMouseEvent(eventNumber, uptimeNanoseconds, location);
    LauncherGlobalMouseResolution result;
    if (resolution.kind == Kind::dismissVisibleLauncher && resolution.dismissal) {
        result.kind = LauncherGlobalMouseResolution::Kind::close;
        result.closing = identityOf(*resolution.dismissal);
    } else if (resolution.kind == Kind::deferOutsideDismissal && resolution.deferral) {
        result.kind = LauncherGlobalMouseResolution::Kind::defer;
        result.deferral = remember(*resolution.deferral);
    }
    return result;
}

bool DockLauncherPanelBridge::isVisibleCloseCurrent(const LauncherDockClickIdentity& identity) {
    return registry_->isDismissalCurrent(dismissalOf(identity));
}

void DockLauncherPanelBridge::resolveDeferredOutsideDismissal(
    const LauncherDockClickDeferral& deferral) {
    auto scheduled = std::find_if(scheduledDeferrals_.begin(), scheduledDeferrals_.end(),
                                  [&](const auto& token) { return isSameCheck(token, deferral); });
    if (scheduled == scheduledDeferrals_.end()) {
        return;
    }
    const auto token = *scheduled;
    scheduledDeferrals_.erase(scheduled);
    KeyboardLayerServices::current().dockInterceptor->handleResolvedDockEvent(
        registry_->resolveValidatedCloseReceipt(token, now()));
}

void DockLauncherPanelBridge::scheduleOutsideDismissalCheck(
    const DockLauncherPassThroughOutsideDismissalDeferralToken& token) {
    scheduleDockPassThroughOutsideDismissalCheck(shared_from_this(), remember(token));
}

LauncherDockClickDeferral DockLauncherPanelBridge::remember(
    const DockLauncherPassThroughOutsideDismissalDeferralToken& token) {
    if (scheduledDeferrals_.size() == maximumScheduledDeferrals) {
        scheduledDeferrals_.pop_front();
    }
    scheduledDeferrals_.push_back(token);
    return {identityOf(token), token.nextResolutionDeadlineUptimeNanoseconds};
}

} // namespace tarvello
