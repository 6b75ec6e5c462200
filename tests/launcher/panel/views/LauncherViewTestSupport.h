#pragma once

#include "foundation/TarvelloSettings.h"
#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherRecentItem.h"
#include "launcher/panel/LauncherPanelContentServices.h"
#include "launcher/panel/LauncherPanelKeyDispatch.h"
#include "platform/core/ServiceSlot.h"
#include "platform/sim/SimulatedApplicationHandlers.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedFileSystemAccess.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/QtFileIconSource.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

namespace tarvello::testing {

// The Launcher views under test: the window toolkit offscreen, the test scheduler, a simulated
// desktop, the toolkit's file icons, and a light system appearance.
class LauncherViewFixture {
public:
    static void useStyle(TarvelloSettings::InterfaceStyle style) {
        TarvelloSettings::setInterfaceStyle(style);
        TarvelloSettings::applyInterfaceStyle();
    }
    static std::filesystem::path outputFile(const std::string& name) {
        return std::filesystem::path(buildDirectory()) / "test-output" / "launcher" / name;
    }

    QApplication& application = platform::ensureApplication();
    TestEnvironment env;
    // A home with the three default folders, none of them authorised yet: this user cannot
    // open them (a readable one needs no consent).
    TemporaryFolder home;
    std::shared_ptr<platform::SimulatedFileSystemAccess> fileSystem =
        std::make_shared<platform::SimulatedFileSystemAccess>();
    platform::ScopedServiceOverride<platform::FileSystemAccess> installedFileSystem{fileSystem};
    bool isHomeSet = [this] {
        for (const char* name : {"Desktop", "Documents", "Downloads"}) {
            fileSystem->failOpen(home.makeFolder(name), EACCES);
        }
        env.process().setEnvironmentValue("HOME", home.path());
        return true;
    }();
    std::shared_ptr<platform::SimulatedDesktop> desktop = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{desktop};
    platform::ScopedServiceOverride<platform::FileIconSource> icons{
        std::make_shared<platform::QtFileIconSource>()};
    // A selected file's sidebar asks which applications open it, and which shows folders.
    platform::ScopedServiceOverride<platform::ApplicationHandlers> handlers{[] {
        auto handlers = std::make_shared<platform::SimulatedApplicationHandlers>();
        const std::string files = "/usr/share/applications/org.example.Files.desktop";
        handlers->setHandlersForContentType("public.folder", {{files}, files});
        handlers->setApplicationInformation(files, {{"CFBundleDisplayName", "Files"}});
        return handlers;
    }()};
};

// A mouse event at `local` in `target`, in window and screen coordinates as well.
inline void sendMouse(QWidget& target, QEvent::Type type, QPointF local,
                      Qt::MouseButton button = Qt::LeftButton) {
    const QPointF window = target.mapTo(target.window(), local.toPoint());
    const QPointF global = target.mapToGlobal(local.toPoint());
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, local, window, global, button, held, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

inline void click(QWidget& target, QPointF local) {
    sendMouse(target, QEvent::MouseButtonPress, local);
    sendMouse(target, QEvent::MouseButtonRelease, local);
}

// The content model's world without a file search or an application index.
class QuietContentServices final : public LauncherPanelContentServices {
public:
    bool searchFiles(const std::string&, FileDelivery, FileDelivery) override { return false; }
    void cancelFileSearch() override {}
    void refreshApplicationIndex(LauncherApplicationIndex::Completion) override {}
    void cancelApplicationIndexCompletions() override {}
    bool isDemoMode() const override { return demoMode; }

    bool demoMode = false;
};

// The panel's own keys as a shown panel on one display answers them.
class AlwaysVisiblePanel final : public LauncherPanelKeyTarget {
public:
    bool isPanelVisible() const override { return true; }
    bool moveToNextDisplay() override { return false; }
    bool openSettings() override { return false; }
    bool forwardShortcutToBar(const LauncherKeyEvent&) override { return false; }
};

inline LauncherApplicationItem applicationItem(const std::string& name, bool running = false) {
    LauncherApplicationItem item{.name = name,
                                 .target = LauncherApplicationTarget::installedApplication(
                                     "/Applications/" + name + ".app")};
    if (running) {
        item.runningState = LauncherApplicationItem::RunningState::currentSpaceWindow;
        item.showsInDockWhileRunning = true;
    }
    return item;
}

inline LauncherRecentItem recentItem(const std::string& path) {
    const auto slash = path.rfind('/');
    return {.title = path.substr(slash + 1), .url = path};
}

} // namespace tarvello::testing
