#pragma once

#include "platform/core/Appearance.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/WidgetImage.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tarvello::testing {

// A Qt application, the test world, and the pictures of the performance views.
class PerformanceViewsTest : public ::testing::Test {
protected:
    QApplication& application = platform::ensureApplication();
    TestEnvironment env;

    void useAppearance(platform::Appearance appearance) {
        env.appearance().setForcedAppearance(appearance);
    }

    static const char* name(platform::Appearance appearance) {
        return appearance == platform::Appearance::dark ? "dark" : "light";
    }

    // Renders `view` at its size, 2 pixels a point, on the window colour of the appearance it
    // draws in, to <build>/test-output/performance-views/<file>-<appearance>.png.
    static QImage render(QWidget& view, const std::string& file, platform::Appearance appearance) {
        // Children added to a shown view show on the next turn.
        QApplication::sendPostedEvents();
        auto background = platform::paletteFor(appearance).color(QPalette::Window);
        auto path = std::filesystem::path(buildDirectory()) / "test-output" / "performance-views" /
                    (file + "-" + name(appearance) + ".png");
        EXPECT_TRUE(platform::writeWidgetPng(view, path, 2, background)) << path;
        return platform::renderWidget(view, 1, background);
    }

    // Every view of type `View` below `root`. Not every view declares its type to the toolkit, so
    // the search casts itself.
    template <class View>
    static std::vector<View*> descendants(const QWidget& root) {
        std::vector<View*> found;
        for (auto* child : root.findChildren<QWidget*>()) {
            if (auto* match = dynamic_cast<View*>(child)) {
                found.push_back(match);
            }
        }
        return found;
    }

    // Lays the widget out at `size` as a shown window would, without a display.
    static void layOut(QWidget& view, QSize size) {
        view.resize(size);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        QApplication::sendPostedEvents();
    }
};

} // namespace tarvello::testing
