#pragma once

#include "platform/ui/KeyInput.h"
#include "settings/PreferencesTabs.h"
#include "settings/SettingsPages.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

class QButtonGroup;
class QStackedWidget;

namespace tarvello {

class PreferencesToolbarButton;
class SettingsWindow;

// The preferences: a toolbar of six checkable tab buttons with symbols over one page area that
// shows the selected page. Selecting a page refreshes it and sizes the window for it.
class PreferencesTabViewController final {
public:
    static constexpr int toolbarHeight = 58;

    explicit PreferencesTabViewController(SettingsPageList pages);
    ~PreferencesTabViewController();
    PreferencesTabViewController(const PreferencesTabViewController&) = delete;
    PreferencesTabViewController& operator=(const PreferencesTabViewController&) = delete;

    QWidget& toolbar() { return *toolbar_; }
    QWidget& pageArea();
    // The window that shows the preferences, once they are its content.
    void setWindow(SettingsWindow* window) { window_ = window; }

    SettingsPage& page(PreferencesTab tab);
    std::size_t selectedIndex() const { return selected_; }
    PreferencesTab selectedTab() const;
    PreferencesToolbarButton& toolbarButton(PreferencesTab tab);
    // Shows the page, refreshes it and sizes the window; the same tab again changes nothing.
    void selectTab(std::size_t index);

    // Every page's refresh, in toolbar order, then the window size.
    void refreshAllTabs();
    // 562 points high while General shows its advanced Dock timing, else 536; the window keeps
    // its top-left corner.
    void updateWindowSizeForSelectedTab();
    // Command-digit and Shift-Command-bracket; true when it selected a tab.
    bool handleTabShortcut(const platform::KeyInput& key);

private:
    SettingsPageList pages_;
    std::unique_ptr<QWidget> toolbar_;
    std::unique_ptr<QStackedWidget> pageArea_;
    QButtonGroup* buttons_ = nullptr;
    std::array<PreferencesToolbarButton*, 6> toolbarButtons_{};
    std::size_t selected_ = 0;
    QPointer<SettingsWindow> window_;
};

} // namespace tarvello
