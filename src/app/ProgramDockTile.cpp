#include "app/ProgramDockTile.h"

#include "launcher/panel/LauncherDockTileQueries.h"
#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"

#include <optional>

namespace tarvello {

using platform::AXElement;
using platform::DesktopRect;
namespace AXAttribute = platform::AXAttribute;

namespace {

std::optional<int> runningDock(platform::SimulatedDesktop& desktop) {
    for (const auto& application : desktop.workspace().runningApplications()) {
        if (application->bundleIdentifier() == "com.apple.dock" && !application->isTerminated()) {
            return application->processIdentifier();
        }
    }
    return std::nullopt;
}

std::vector<AXElement> children(platform::SimulatedDesktop& desktop, const AXElement& element) {
    auto read = desktop.accessibility().copyAttributeValue(element, AXAttribute::children);
    const auto* list = read.get<platform::AXElementList>();
    return list ? *list : std::vector<AXElement>{};
}

} // namespace

DesktopRect ProgramDockRow::tileFrame(double x, const DesktopRect& primary) {
    return {x + (tilePitch - tileSide) / 2, primary.maxY() - height + 8, tileSide, tileSide};
}

bool addProgramDockTile(platform::SimulatedDesktop& desktop, const std::string& programFolder) {
    const auto dock = runningDock(desktop);
    const auto displays = desktop.windowServer().displays();
    if (!dock || programFolder.empty()) {
        return false;
    }
    const auto primary = displays.empty() ? DesktopRect{} : displays.front().bounds;
    const auto application = desktop.accessibility().applicationElement(*dock);
    AXElement list;
    for (const auto& child : children(desktop, application)) {
        auto role = desktop.accessibility().copyAttributeValue(child, AXAttribute::role).string();
        if (role == std::string(platform::AXRole::list)) {
            list = child;
            break;
        }
    }
    // After the last tile, else alone in the middle of a new row.
    std::optional<DesktopRect> last;
    for (const auto& tile : list ? children(desktop, list) : std::vector<AXElement>{}) {
        if (auto frame = accessibilityFrame(tile); frame && (!last || frame->x > last->x)) {
            last = frame;
        }
    }
    const double slot =
        last ? last->maxX() + (ProgramDockRow::tilePitch - ProgramDockRow::tileSide) / 2
             : primary.midX() - ProgramDockRow::tilePitch / 2;
    if (!list) {
        list = desktop.addElement(
            application, {.role = platform::AXRole::list,
                          .frame = DesktopRect{slot, primary.maxY() - ProgramDockRow::height,
                                               ProgramDockRow::tilePitch, ProgramDockRow::height}});
    }
    platform::ElementSetup tile{.role = "AXDockItem",
                                .subrole = platform::AXSubrole::applicationDockItem,
                                .title = "Tarvello",
                                .frame = ProgramDockRow::tileFrame(slot, primary)};
    tile.attributes[AXAttribute::url] =
        platform::AXURL{platform::URL::fileURL(programFolder, true).absoluteString()};
    desktop.addElement(list, tile);
    return true;
}

} // namespace tarvello
