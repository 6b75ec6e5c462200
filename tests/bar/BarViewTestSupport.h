#pragma once

#include "foundation/TarvelloSettings.h"
#include "performance/views/PerformanceMonitorFixture.h"
#include "platform/desktop/ApplicationIcon.h"
#include "platform/ui/OffscreenApplication.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "workspace/TarvelloItems.h"

#include <QApplication>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tarvello::testing {

// A view test's world: the offscreen application, virtual time, a performance monitor that
// samples nothing real, and icons by symbol.
struct BarViewTest {
    QApplication& application = platform::ensureApplication();
    TestEnvironment env;
    PerformanceMonitorFixture performance;

    static platform::ApplicationIconRef symbolIcon(std::string name) {
        return std::make_shared<platform::ApplicationIcon>(
            platform::ApplicationIcon{platform::ApplicationIcon::Kind::symbol, std::move(name)});
    }

    static WindowsViewItem item(std::uint32_t id, std::string title, bool focused = false,
                                platform::ApplicationIconRef icon = nullptr) {
        return {id, std::move(title), icon ? icon : symbolIcon("macwindow"), focused};
    }

    static std::vector<WindowsViewItem> items(std::size_t count,
                                              std::optional<std::size_t> focused = {}) {
        std::vector<WindowsViewItem> made;
        for (std::size_t index = 0; index < count; ++index) {
            made.push_back(item(static_cast<std::uint32_t>(index + 1),
                                "Window " + std::to_string(index + 1), focused == index));
        }
        return made;
    }

    static void useStyle(TarvelloSettings::InterfaceStyle style) {
        TarvelloSettings::setInterfaceStyle(style);
        TarvelloSettings::applyInterfaceStyle();
    }

    static std::filesystem::path outputFile(const std::string& name) {
        return std::filesystem::path(buildDirectory()) / "test-output" / "bar" / name;
    }
};

} // namespace tarvello::testing
