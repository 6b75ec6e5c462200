#pragma once

#include "platform/core/Appearance.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/WidgetImage.h"
#include "stash/StashItemActionServices.h"
#include "stash/StashTestSupport.h"
#include "stash/views/StashQuickLookPanelController.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::testing {

// What the Stash's actions asked of the system: beeps and opened URLs. An open answers
// `opens`; an open with an application completes with `openWithError`.
struct RecordedStashActions {
    int beeps = 0;
    std::vector<std::string> opened;
    std::vector<std::pair<std::string, std::string>> openedWith;
    bool opens = true;
    std::optional<std::string> openWithError;

    std::shared_ptr<StashItemActionServices> services() {
        auto result = std::make_shared<StashItemActionServices>();
        result->beep = [this] { ++beeps; };
        result->openURL = [this](const std::string& url) {
            opened.push_back(url);
            return opens;
        };
        result->openURLWithApplication = [this](const std::string& url,
                                                const std::string& application,
                                                StashItemActionServices::OpenCompletion done) {
            openedWith.emplace_back(url, application);
            done(openWithError);
        };
        return result;
    }
};

// The Stash test world with a Qt application, two displays side by side (1 at the left,
// 2 at the right, 800 by 600 each), recorded actions, preview files in a temporary caches
// folder, and the pictures of the Stash views.
class StashViewsTest : public StashTest {
protected:
    QApplication& application = platform::ensureApplication();
    TemporaryFolder temporary;
    RecordedStashActions actions;
    platform::ScopedServiceOverride<StashItemActionServices> installedActions{actions.services()};

    StashViewsTest() {
        env.process().setEnvironmentValue("XDG_CACHE_HOME", temporary / "cache");
        desktop->addDisplay(platform::DisplaySetup{.id = 1, .bounds = {0, 0, 800, 600}});
        desktop->addDisplay(platform::DisplaySetup{.id = 2, .bounds = {800, 0, 800, 600}});
    }
    ~StashViewsTest() override {
        StashQuickLookPanelController::shared().close();
        QApplication::sendPostedEvents();
    }

    void useAppearance(platform::Appearance appearance) {
        env.appearance().setForcedAppearance(appearance);
    }
    static const char* name(platform::Appearance appearance) {
        return appearance == platform::Appearance::dark ? "dark" : "light";
    }

    // Renders `view` at 2 pixels a point on the window colour of the appearance to
    // <build>/test-output/stash-views/<file>-<appearance>.png.
    static QImage render(QWidget& view, const std::string& file, platform::Appearance appearance) {
        QApplication::sendPostedEvents();
        auto background = platform::paletteFor(appearance).color(QPalette::Window);
        auto path = std::filesystem::path(buildDirectory()) / "test-output" / "stash-views" /
                    (file + "-" + name(appearance) + ".png");
        EXPECT_TRUE(platform::writeWidgetPng(view, path, 2, background)) << path;
        return platform::renderWidget(view, 1, background);
    }

    static void layOut(QWidget& view, QSize size, QPoint position = {100, 100}) {
        view.setGeometry(QRect(position, size));
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        QApplication::sendPostedEvents();
    }

    static StashItem textItem(std::string text, std::string title = "Note") {
        return StashItem{platform::UUID::random(), std::move(title), std::nullopt,
                         StashItemPayload::string(std::move(text)), std::nullopt};
    }
    static StashItem linkItem(const std::string& address) {
        return StashItem{platform::UUID::random(), address, std::nullopt,
                         StashItemPayload::url(*platform::URL::parse(address)), std::nullopt};
    }
    static StashItem fileItem(const std::string& path) {
        return StashItem{platform::UUID::random(), std::filesystem::path(path).filename(),
                         std::nullopt, StashItemPayload::fileURL(platform::URL::fileURL(path)),
                         std::nullopt};
    }
};

} // namespace tarvello::testing
