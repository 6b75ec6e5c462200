#pragma once

#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"
#include "runtime/MainBundle.h"
#include "support/TemporaryFolder.h"

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::testing {

// This program as a bundle folder with its identifier, a home folder of its own, and a simulated
// Dock whose tiles a test describes. Make it after the TestEnvironment.
class DockFixture {
public:
    static constexpr const char* identifier = "co.morvane.Tarvello";

    explicit DockFixture(platform::FakeProcessInfo& process) {
        process.setEnvironmentValue("HOME", home);
        writeBundle(ownPath, identifier);
    }

    // A bundle folder declaring `bundleIdentifier`.
    static void writeBundle(const std::string& path, const std::string& bundleIdentifier) {
        std::ofstream(path + "/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            << "<key>CFBundleIdentifier</key><string>" << bundleIdentifier << "</string>"
            << "</dict></plist>\n";
    }

    static platform::ElementSetup tile(const std::string& name, platform::AXValue url,
                                       std::optional<platform::DesktopRect> frame) {
        platform::ElementSetup setup{.role = "AXDockItem",
                                     .subrole = platform::AXSubrole::applicationDockItem,
                                     .title = name,
                                     .identifier = name,
                                     .frame = frame};
        setup.attributes[platform::AXAttribute::url] = std::move(url);
        return setup;
    }
    platform::ElementSetup ownTile(platform::DesktopRect frame) const {
        return tile("own", platform::AXURL{"file://" + ownPath + "/"}, frame);
    }

    // One list along the bottom of a 1440-point-wide primary display holding the tiles.
    int launchDock(std::vector<platform::ElementSetup> tiles,
                   std::vector<platform::WindowSetup> windows = {}) {
        platform::ElementSetup list{.role = platform::AXRole::list,
                                    .identifier = "list",
                                    .frame = platform::DesktopRect{0, 820, 1440, 80}};
        list.children = std::move(tiles);
        return sim->launchApplication({.bundleIdentifier = "com.apple.dock",
                                       .localizedName = "Dock",
                                       .activationPolicy = platform::ActivationPolicy::prohibited,
                                       .windows = std::move(windows),
                                       .elements = {list}});
    }

    TemporaryFolder folder;
    std::string home = folder.makeFolder("home");
    std::string ownPath = folder.makeFolder("opt/Tarvello");
    platform::ScopedServiceOverride<MainBundle> bundle{std::make_shared<MainBundle>(
        platform::PropertyDictionary{
            {"CFBundleIdentifier", platform::PropertyValue(std::string(identifier))}},
        std::nullopt, ownPath)};
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
};

} // namespace tarvello::testing
