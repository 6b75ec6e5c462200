#pragma once

#include <functional>

namespace tarvello {

class SettingsContentView;

// One page of the preferences. The tab controller owns it, shows its view in the page area and
// calls `refresh` whenever all tabs refresh and whenever the page appears.
class SettingsPage {
public:
    virtual ~SettingsPage() = default;

    // The page's root, built at 500 x 536 points; it is resized with the page area.
    virtual SettingsContentView& view() = 0;
    // Re-reads everything the page shows; applies the interface-style appearance first.
    virtual void refresh() = 0;
    // General's advanced Dock timing: while it is expanded the content is 562 points high.
    virtual bool isDockAdvancedExpanded() const { return false; }

    // Set by the tab controller; the page calls it when its content height changes.
    std::function<void()> settingsContentSizeDidChange;
};

} // namespace tarvello
