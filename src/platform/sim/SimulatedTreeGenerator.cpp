#include "platform/sim/SimulatedTreeGenerator.h"

#include <cmath>
#include <string>

namespace tarvello::platform {

ElementSetup makeLargeElementTree(std::size_t count, const DesktopRect& area) {
    constexpr std::size_t perGroup = 10;
    const auto columns =
        std::max<std::size_t>(perGroup, static_cast<std::size_t>(std::ceil(std::sqrt(count))));
    const auto rows = std::max<std::size_t>(1, (count + columns - 1) / columns);
    const double cellWidth = area.width / static_cast<double>(columns);
    const double cellHeight = area.height / static_cast<double>(rows);

    ElementSetup page{.role = AXRole::group, .frame = area};
    for (std::size_t first = 0; first < count; first += perGroup) {
        ElementSetup group{.role = AXRole::group};
        for (std::size_t index = first; index < std::min(count, first + perGroup); ++index) {
            const double x = area.x + cellWidth * static_cast<double>(index % columns);
            const double y = area.y + cellHeight * static_cast<double>(index / columns);
            group.children.push_back(ElementSetup{
                .role = AXRole::button,
                .title = "Item " + std::to_string(index + 1),
                .frame = DesktopRect{x + 1, y + 1, cellWidth - 2, cellHeight - 2},
                .actions = {AXAction::press},
            });
        }
        page.children.push_back(std::move(group));
    }
    return page;
}

} // namespace tarvello::platform
