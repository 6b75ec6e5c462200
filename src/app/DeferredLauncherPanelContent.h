#pragma once

#include "launcher/panel/LauncherPanelServices.h"

#include <functional>
#include <memory>

namespace tarvello {

// The Launcher panel's content, made at its first use or at `make`, whichever comes first: a
// start need not build a panel nobody has opened before its first bar shows. Every question
// goes to the content made, so nothing answers otherwise for the wait. Main thread.
class DeferredLauncherPanelContent final : public LauncherPanelContent {
public:
    using Make = std::function<std::shared_ptr<LauncherPanelContent>()>;

    explicit DeferredLauncherPanelContent(Make make) : make_(std::move(make)) {}

    LauncherPanelContent& made() const;
    bool isMade() const { return content_ != nullptr; }

    bool isLocked() const override { return made().isLocked(); }
    LauncherContentTab activeTab() const override { return made().activeTab(); }
    bool selectTab(LauncherContentTab tab) override { return made().selectTab(tab); }
    void prepareForPresentation() override { made().prepareForPresentation(); }
    void resetAfterDismissal() override { made().resetAfterDismissal(); }
    void restoreFirstResponder() override { made().restoreFirstResponder(); }
    void refreshForPresentation() override { made().refreshForPresentation(); }
    void applySnapshot(const LauncherSnapshot& snapshot) override {
        made().applySnapshot(snapshot);
    }
    LauncherPanelContentModel* contentModel() override { return made().contentModel(); }
    bool showSidebarContextMenu(platform::ScreenPoint point) override {
        return made().showSidebarContextMenu(point);
    }
    void reloadSidebar() override { made().reloadSidebar(); }
    void showQuickLookPreview(const LauncherRecentItem& item) override {
        made().showQuickLookPreview(item);
    }

private:
    mutable Make make_;
    mutable std::shared_ptr<LauncherPanelContent> content_;
};

} // namespace tarvello
