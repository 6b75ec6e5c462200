#pragma once

#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "keyboard/KeyboardLayerServices.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/sim/SimulatedApplicationHandlers.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/OwnWindowTracker.h"
#include "platform/ui/WidgetImage.h"
#include "settings/FileChooser.h"
#include "settings/SettingsServices.h"
#include "shell/InitialSetupPhase.h"
#include "shell/SimulatedApplicationControl.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "tracking/Applications.h"
#include "tracking/TrackingTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::testing {

// Alerts written down, each answered at once with `answer`.
class RecordingAlertPresenter final : public AlertPresenter {
public:
    struct Shown {
        Alert alert;
        Presentation presentation;
        std::optional<AlertTextField> field;
    };
    std::vector<Shown> shown;
    AlertResponse answer;

    void present(const Alert& alert, Presentation presentation, Completion completion) override {
        shown.push_back({alert, presentation, std::nullopt});
        if (completion) {
            completion(answer);
        }
    }
    void presentWithTextField(const Alert& alert, const AlertTextField& field,
                              Presentation presentation, Completion completion) override {
        shown.push_back({alert, presentation, field});
        if (completion) {
            completion(answer);
        }
    }
};

class RecordingDockRegistry final : public KeyboardLayerServices::DockRegistry {
public:
    std::vector<std::optional<std::uint32_t>> focusedSettingsWindowIDs;
    std::vector<std::optional<std::int32_t>> frontmostProcesses;

    void updateFocusedSettingsWindowID(std::optional<std::uint32_t> windowID) override {
        focusedSettingsWindowIDs.push_back(windowID);
    }
    void updateFrontmostProcessIdentifier(std::optional<std::int32_t> process) override {
        frontmostProcesses.push_back(process);
    }
};

// A Qt application, virtual time, a trusted simulated desktop holding this process, the
// tracking model, a window tracker that numbers the program's windows, and recording services.
class SettingsTest : public ::testing::Test {
protected:
    static constexpr std::int32_t ownProcess = 4242;

    QApplication& application = platform::ensureApplication();
    TestEnvironment env;
    ScopedTrackingModel model;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{sim};
    std::shared_ptr<Applications> applications = std::make_shared<Applications>();
    platform::ScopedServiceOverride<Applications> installedApplications{applications};
    std::shared_ptr<platform::SimulatedApplicationHandlers> handlers =
        std::make_shared<platform::SimulatedApplicationHandlers>();
    platform::ScopedServiceOverride<platform::ApplicationHandlers> installedHandlers{handlers};
    std::shared_ptr<platform::RecordingFileViewer> fileViewer =
        std::make_shared<platform::RecordingFileViewer>();
    platform::ScopedServiceOverride<platform::FileViewer> installedFileViewer{fileViewer};
    std::shared_ptr<RecordingDockRegistry> registry = std::make_shared<RecordingDockRegistry>();
    std::shared_ptr<KeyboardLayerServices> layers = [this] {
        auto services = std::make_shared<KeyboardLayerServices>();
        services->dockRegistry = registry;
        return services;
    }();
    platform::ScopedServiceOverride<KeyboardLayerServices> installedLayers{layers};
    platform::ScopedServiceOverride<platform::OwnWindowRegistry> installedWindows{
        std::make_shared<platform::OwnWindowRegistry>()};
    platform::OwnWindowTracker tracker;
    std::shared_ptr<SimulatedApplicationControl> app =
        std::make_shared<SimulatedApplicationControl>();
    std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
    std::shared_ptr<ScriptedFileChooser> files = std::make_shared<ScriptedFileChooser>();

    SettingsTest() {
        env.process().setProcessIdentifier(ownProcess);
        sim->addDisplay(platform::DisplaySetup{
            .id = 1, .bounds = {0, 0, 1440, 900}, .isBuiltIn = true, .spaces = {{.id = 1}}});
        sim->launchApplication(platform::ApplicationSetup{.processIdentifier = ownProcess,
                                                          .bundleIdentifier = "co.morvane.Tarvello",
                                                          .localizedName = "Tarvello"});
    }
    ~SettingsTest() override {
        QApplication::sendPostedEvents();
        env.scheduler().runUntilIdle();
    }

    SettingsServices services() const { return {app, alerts, files}; }

    void completeSetup() {
        env.defaults().set(InitialSetupKeys::phase, std::string(InitialSetupKeys::completed));
    }
    // Windows then take the style's appearance at their next refresh.
    void useStyle(platform::Appearance appearance) {
        TarvelloSettings::setInterfaceStyle(appearance == platform::Appearance::dark
                                                ? TarvelloSettings::InterfaceStyle::dark
                                                : TarvelloSettings::InterfaceStyle::light);
        env.appearance().setForcedAppearance(appearance);
    }
    // Lets posted Qt events and main-queue turns run.
    void settle() {
        for (int round = 0; round < 3; ++round) {
            QApplication::processEvents();
            QApplication::sendPostedEvents();
            env.scheduler().runUntilIdle();
        }
    }

    static const char* name(platform::Appearance appearance) {
        return appearance == platform::Appearance::dark ? "dark" : "light";
    }
    // <build>/test-output/settings/<file>-<appearance>.png at 2 pixels a point.
    static void render(QWidget& view, const std::string& file, platform::Appearance appearance) {
        QApplication::sendPostedEvents();
        auto path = std::filesystem::path(buildDirectory()) / "test-output" / "settings" /
                    (file + "-" + name(appearance) + ".png");
        EXPECT_TRUE(platform::writeWidgetPng(view, path, 2)) << path;
    }

    // A key as the toolkit delivers it: to the focused widget of the window, else the window.
    static void sendKey(QWidget& window, int key, Qt::KeyboardModifiers modifiers,
                        const QString& text, quint32 scanCode = 0) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
        auto* focused = QApplication::focusWidget();
        QWidget* target = focused && focused->window() == &window ? focused : &window;
        QApplication::sendEvent(target, &event);
    }
};

} // namespace tarvello::testing
