#include "app/LauncherPanelSide.h"

#include "app/DeferredLauncherPanelContent.h"
#include "app/FirstBarShownLog.h"
#include "app/LauncherDesktopOpening.h"
#include "app/ProgramLauncherPanelContentServices.h"
#include "app/ProgramLauncherPanelKeyboard.h"
#include "bar/PanelButtons.h"
#include "docklauncher/DockLauncherPanelBridge.h"
#include "launcher/panel/LauncherContentInteraction.h"
#include "launcher/panel/LauncherPanelController.h"
#include "launcher/panel/LauncherPanelControllerKeyTarget.h"
#include "launcher/panel/views/LauncherContentViewHost.h"
#include "launcher/panel/views/LauncherPanel.h"
#include "launcher/panel/views/LauncherPanelContentView.h"
#include "platform/desktop/EventMonitors.h"
#include "platform/desktop/Workspace.h"
#include "platform/ui/QtDisplays.h"
#include "shell/TarvelloRunModeCoordinator.h"
#include "tracking/Application.h"
#include "tracking/Window.h"
#include "tracking/WindowActivation.h"
#include "tracking/Windows.h"
#include "workspace/Workspace.h"
#include "workspace/core/WorkspaceCore.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>

namespace tarvello {

namespace {

// The shell's view of the panel controller.
class ControllerLauncherPanel final : public LauncherPanelControl {
public:
    bool hasPendingKeyboardDockPresentation() const override {
        return LauncherPanelController::shared().hasPendingKeyboardDockPresentation();
    }
    void cancelPendingKeyboardDockPresentation() override {
        LauncherPanelController::shared().cancelPendingKeyboardDockPresentation();
    }
    bool isPanelVisible() const override {
        return LauncherPanelController::shared().isPanelVisible();
    }
    void dismiss(bool restorePreviousFocus) override {
        LauncherPanelController::shared().dismiss(restorePreviousFocus);
    }
    void setDockMenuInteractionActive(bool active) override {
        LauncherPanelController::shared().setDockMenuInteractionActive(active);
    }
    void prewarm() override { LauncherPanelController::shared().getOrCreatePanel(); }
    void presentForAutomation(std::optional<std::uint32_t> displayID, bool filesTab,
                              bool pinned) override {
        LauncherPanelController::shared().presentForAutomation(
            displayID, filesTab ? std::optional(LauncherContentTab::files) : std::nullopt, pinned);
    }
    // The Dock's process, for the checks made off the main thread.
    void trackDockProcess() { dockProcessTracking_ = LauncherDockIconResolver::trackDockProcess(); }

private:
    platform::ObserverToken dockProcessTracking_;
};

// The window model of the tracked applications, for giving focus back.
class TrackedWindows final : public LauncherPanelWindows {
public:
    std::optional<std::pair<std::uint32_t, std::int32_t>> modelFocusedWindow() override {
        auto focused = Windows::shared().focusedWindowID;
        auto window = focused ? Windows::lookupWindow(*focused) : nullptr;
        auto owner = window ? window->application() : nullptr;
        if (!owner) {
            return std::nullopt;
        }
        return std::pair{*focused, owner->runningApplication->processIdentifier()};
    }
    std::optional<KnownWindow> knownWindow(std::uint32_t windowID) override {
        auto window = Windows::lookupWindow(windowID);
        auto owner = window ? window->application() : nullptr;
        if (!owner) {
            return std::nullopt;
        }
        return KnownWindow{owner->runningApplication->processIdentifier(), window->isMinimized};
    }
    void focus(std::uint32_t windowID) override {
        if (auto window = Windows::lookupWindow(windowID)) {
            window->focus();
        }
    }
    bool activateThroughWindowServer(std::uint32_t windowID) override {
        return activateWindowThroughWindowServer(windowID);
    }
};

// The run mode, the pointer, the bars and their Launcher buttons; other applications come
// forward through the desktop's workspace (the default).
class ProgramPanelWorkspace final : public LauncherPanelWorkspace {
public:
    bool isDockLauncherOnly() const override {
        return TarvelloRunModeCoordinator::shared().activeRunMode() ==
               TarvelloRunMode::dockLauncher;
    }
    bool isDisplayTopologySettling() const override {
        return WorkspaceCore::shared().isDisplayTopologySettling;
    }
    std::optional<platform::ScreenPoint> mouseLocation() const override {
        return platform::EventMonitors::current().mouseLocation();
    }
    void refreshBarVisibility() override { Workspace::shared().refreshBarVisibility(); }
    std::vector<platform::ScreenRect> launcherButtonFrames() const override {
        std::vector<platform::ScreenRect> frames;
        for (auto* window : QApplication::topLevelWidgets()) {
            for (auto* button : window->findChildren<LauncherToggleButton*>()) {
                if (button->isVisible() && button->isEnabled()) {
                    frames.push_back(platform::QtDisplays::screenRect(
                        QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
                }
            }
        }
        return frames;
    }
    // Command-Q typed in the Launcher never reaches the bar's Quit.
    bool performBarShortcut(std::optional<std::uint32_t> displayID, std::uint16_t keyCode,
                            std::uint64_t modifierFlags) override {
        return Workspace::shared().performBarMenuKeyEquivalent(displayID, keyCode, modifierFlags,
                                                               false);
    }
};

class ShellApplication final : public LauncherPanelApplication {
public:
    explicit ShellApplication(std::shared_ptr<ApplicationControl> application)
        : application_(std::move(application)) {}
    void activateIgnoringOtherApps() override { application_->activateIgnoringOtherApps(); }
    void openSettingsWindow() override { TarvelloRunModeCoordinator::shared().openSettings(); }

    // Qt's own dialog, not modal, kept above the panel.
    void showAddFolderPanel(std::optional<platform::ScreenRect> frame,
                            std::function<void(std::optional<std::string>)> completion) override {
        cancelAddFolderPanel();
        auto* dialog = new QFileDialog(nullptr, "Add Folder", QDir::homePath());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setLabelText(QFileDialog::Accept, "Add");
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
        if (frame) {
            dialog->setGeometry(platform::QtDisplays::toolkitRect(*frame));
        }
        auto finished = std::make_shared<bool>(false);
        auto finish = [completion, finished](std::optional<std::string> folder) {
            if (!std::exchange(*finished, true)) {
                completion(std::move(folder));
            }
        };
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                         [finish](const QString& folder) { finish(folder.toStdString()); });
        QObject::connect(dialog, &QDialog::finished, dialog,
                         [finish](int) { finish(std::nullopt); });
        dialog_ = dialog;
        dialog->open();
        dialog->raise();
    }
    void cancelAddFolderPanel() override {
        if (dialog_) {
            dialog_->reject();
        }
    }

private:
    std::shared_ptr<ApplicationControl> application_;
    QPointer<QFileDialog> dialog_;
};

// The content view's way back to the panel controller.
class ControllerContentDelegate final : public LauncherPanelContentViewDelegate {
public:
    void
    resolveApplicationRecentItems(const std::optional<LauncherApplicationItem>& item) override {
        LauncherPanelController::shared().resolveApplicationRecentItems(item);
    }
    void reloadCatalogSnapshot() override {
        LauncherPanelController::shared().reloadCatalogSnapshot(false);
    }
    void loadMenuCommands(const std::optional<LauncherApplicationItem>& item) override {
        LauncherPanelController::shared().loadMenuCommands(item);
    }
    void openFilePathBarComponent(const std::string& folderURL, bool reveal) override {
        LauncherPanelController::shared().openOrRevealPathBarURL(folderURL, reveal);
    }
    void openFileAccessSettings() override {
        LauncherPanelController::shared().openFileAccessSettings();
    }
    void requestFileAccess() override { LauncherPanelController::shared().requestFileAccess(); }
    void dismissForCancel() override {
        auto& controller = LauncherPanelController::shared();
        controller.dismiss(controller.shouldRestoreOriginFocus());
    }
};

// Long enough for every display's bar to show first.
constexpr double contentAfterFirstBarSeconds = 0.3;
// The panel around the content, styled, in a turn of its own after that: the first open then
// only lays out and shows it.
constexpr double panelAfterFirstBarSeconds = 0.6;

// The content view, once made, and its way back to the controller, which it holds weakly.
struct MadeContentView {
    std::shared_ptr<LauncherPanelContentView> view;
    std::shared_ptr<ControllerContentDelegate> delegate =
        std::make_shared<ControllerContentDelegate>();
};

} // namespace

std::shared_ptr<LauncherPanelWorkspace> makeProgramLauncherPanelWorkspace() {
    return std::make_shared<ProgramPanelWorkspace>();
}

void installLauncherPanel(ShellServices& services) {
    LauncherPanelServices panelServices;
    panelServices.windows = std::make_shared<TrackedWindows>();
    panelServices.workspace = makeProgramLauncherPanelWorkspace();
    if (services.application) {
        panelServices.application = std::make_shared<ShellApplication>(services.application);
    }
    panelServices.opening = makeLauncherDesktopOpening(services.application);
    panelServices.keyboard = makeProgramLauncherPanelKeyboard();
    panelServices.dockLauncher = DockLauncherPanelBridge::shared();
    // The content view is made when first asked for, or a moment after the first bar shows.
    auto view = std::make_shared<MadeContentView>();
    auto content = std::make_shared<DeferredLauncherPanelContent>(
        [view, services = makeProgramLauncherPanelContentServices(services.application)] {
            view->view = std::make_shared<LauncherPanelContentView>(services);
            view->view->setDelegate(view->delegate);
            return view->view;
        });
    auto made = [content, view]() -> LauncherPanelContentView& {
        content->made();
        return *view->view;
    };
    FirstBarShownLog::afterShown(contentAfterFirstBarSeconds, [weak = std::weak_ptr(content)] {
        if (auto deferred = weak.lock()) {
            deferred->made();
        }
    });
    FirstBarShownLog::afterShown(panelAfterFirstBarSeconds, [] {
        auto& controller = LauncherPanelController::shared();
        if (controller.hasInstantiatedPanel()) {
            return;
        }
        if (auto* window = dynamic_cast<QtLauncherPanelWindow*>(&controller.getOrCreatePanel())) {
            window->panel().ensurePolished();
        }
    });
    panelServices.content = content;
    LauncherPanelController::configureShared(std::move(panelServices), [made] {
        auto window = std::make_shared<QtLauncherPanelWindow>(
            [made] {
                // Escape closes a preview first, then the panel.
                auto& interaction = made().interaction();
                if (interaction.isShowingQuickLookPreview()) {
                    interaction.closeQuickLookPreview();
                    return;
                }
                auto& controller = LauncherPanelController::shared();
                controller.dismiss(controller.shouldRestoreOriginFocus());
            },
            [](const LauncherPanelController::MouseDown& event) {
                return LauncherPanelController::shared().handleLocalMouseDown(event);
            },
            [](platform::ScreenPoint location) {
                LauncherPanelController::shared().handleGlobalMouseDown(location);
            });
        window->panel().setContentView(&made());
        window->panel().glassView().onEffectiveAppearanceChange = [] {
            LauncherPanelController::shared().refreshBackgroundAppearance();
        };
        window->panel().keyDispatcher = [made](const platform::KeyInput& key) {
            LauncherPanelControllerKeyTarget target(LauncherPanelController::shared());
            return dispatchLauncherPanelKeyEvent(launcherKeyEvent(key), target,
                                                 &made().interaction());
        };
        return window;
    });
    auto panel = std::make_shared<ControllerLauncherPanel>();
    panel->trackDockProcess();
    services.launcherPanel = panel;
    KeyboardLayerServices::current().launcherPanel = makeProgramKeyboardLauncherPanel();
}

} // namespace tarvello
