#pragma once

#include "foundation/TarvelloRunMode.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ServiceSlot.h"
#include "shell/DockMenu.h"
#include "shell/ShellServices.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tarvello {

// Applies the stored run mode: once at launch and again on every stored change. Keeps the
// accessory activation policy in both modes, hands the mode to the workspace, starts or stops
// the Dock click interceptor, and puts the previous mode back with an alert when the system
// refuses. Also builds the Dock icon's menu of Dock Launcher Only mode. Main thread only.
class TarvelloRunModeCoordinator final
    : public std::enable_shared_from_this<TarvelloRunModeCoordinator> {
    struct Passkey {};

public:
    static constexpr const char* refusedChangeMessage = "Couldn’t Change Run Mode";
    static constexpr const char* refusedChangeInformation =
        "Tarvello kept the previous run mode because macOS did not apply its background-app "
        "policy.";

    static std::shared_ptr<TarvelloRunModeCoordinator> make(ShellServices services);
    // The process-wide instance; the program installs one with its services.
    static TarvelloRunModeCoordinator& shared();
    static platform::ServiceSlot<TarvelloRunModeCoordinator>& serviceSlot();

    TarvelloRunModeCoordinator(Passkey, ShellServices services);

    TarvelloRunMode applyRunModeAtLaunch();
    void applyRunModeChange();
    void stop();

    TarvelloRunMode activeRunMode() const { return activeRunMode_; }
    bool isDockReopenArmed() const { return isDockReopenArmed_; }
    void setDockReopenArmed(bool armed) { isDockReopenArmed_ = armed; }
    bool isWorkspacePresentationStarted() const { return isWorkspacePresentationStarted_; }
    void setWorkspacePresentationStarted(bool started) {
        isWorkspacePresentationStarted_ = started;
    }
    std::uint64_t dockMenuInteractionGeneration() const { return dockMenuInteractionGeneration_; }

    // None in Bar mode and in demo mode.
    std::optional<DockMenu> makeDockMenu() const;
    void perform(DockMenuAction action);
    void toggleLauncherFromDockMenu();
    void openSettings();
    void quitApplication();
    void menuWillOpen();
    void menuDidClose();

private:
    bool requestAccessoryPolicy();
    void refuseTransition();
    void changeDockMenuScrollBoundary(bool insert);
    void endDockMenuInteraction();
    bool isLauncherShownOrPending() const;

    ShellServices services_;
    TarvelloRunMode activeRunMode_ = TarvelloRunMode::bar;
    bool isDockReopenArmed_ = false;
    platform::ObserverToken runModeObserver_;
    bool isWorkspacePresentationStarted_ = false;
    bool isApplyingTransition_ = false;
    std::uint64_t dockMenuInteractionGeneration_ = 0;
};

} // namespace tarvello
