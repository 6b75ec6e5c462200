#pragma once

#include "platform/desktop/ApplicationIcon.h"
#include "workspace/TarvelloItems.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// The icons of the demo bars: an application's icon by its path, else a symbol. The window
// toolkit turns them into images; each source answers one object per application.
class DemoBarIconSource {
public:
    virtual ~DemoBarIconSource() = default;
    virtual platform::ApplicationIconRef icon(const std::string& applicationPath,
                                              const std::string& symbolName) = 0;
};

// Descriptions of the bundles' icons, one shared object per path.
class DescribedDemoBarIconSource final : public DemoBarIconSource {
public:
    platform::ApplicationIconRef icon(const std::string& applicationPath,
                                      const std::string& symbolName) override;

private:
    std::vector<platform::ApplicationIconRef> icons_;
};

struct DemoBarItems {
    std::uint64_t currentSpaceID = 0;
    std::vector<TarvelloSpaceItem> compactSpaceItems;
    std::vector<TarvelloSpaceItem> expandedSpaceItems;
    std::vector<WindowsViewItem> windowItems;
};

// The same desktop on every run: b = the display identifier mod 1000 numbers the Spaces and
// windows; the built-in display (or none) shows one set, any other display another.
DemoBarItems makeDemoBarItems(std::optional<std::uint32_t> displayID, bool isBuiltIn,
                              DemoBarIconSource& icons);

} // namespace tarvello
