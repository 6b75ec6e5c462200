#include "app/DeferredLauncherPanelContent.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

class LockedContent final : public LauncherPanelContent {
public:
    bool isLocked() const override { return true; }
    LauncherContentTab activeTab() const override { return LauncherContentTab::files; }
    bool selectTab(LauncherContentTab tab) override { return tab != LauncherContentTab::files; }
    void reloadSidebar() override { ++reloads; }
    int reloads = 0;
};

// Nothing is made until asked for, then once, and every answer is the made content's, not the
// placeholder's.
TEST(DeferredLauncherPanelContentTest, TheContentIsMadeOnceAtItsFirstUseAndAnswersForItself) {
    int makes = 0;
    std::shared_ptr<LockedContent> made;
    DeferredLauncherPanelContent deferred([&] {
        ++makes;
        made = std::make_shared<LockedContent>();
        return made;
    });
    EXPECT_EQ(makes, 0);
    EXPECT_FALSE(deferred.isMade());

    EXPECT_TRUE(deferred.isLocked());
    EXPECT_EQ(deferred.activeTab(), LauncherContentTab::files);
    EXPECT_FALSE(deferred.selectTab(LauncherContentTab::files));
    deferred.reloadSidebar();
    EXPECT_EQ(made->reloads, 1);
    EXPECT_EQ(&deferred.made(), made.get());
    EXPECT_EQ(makes, 1);
}

} // namespace
