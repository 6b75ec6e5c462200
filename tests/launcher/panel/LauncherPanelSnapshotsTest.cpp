#include "VisibilityPanel.h"
#include "launcher/panel/LauncherPanelContentModel.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"
#include "workspace/core/ModelDidChange.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using Panel = testing::VisibilityPanel;

class NoServices final : public LauncherPanelContentServices {
public:
    bool searchFiles(const std::string&, FileDelivery, FileDelivery) override { return false; }
    void cancelFileSearch() override {}
    void refreshApplicationIndex(LauncherApplicationIndex::Completion) override {}
    void cancelApplicationIndexCompletions() override {}
    bool isDemoMode() const override { return false; }
};

class ModelContent final : public LauncherPanelContent {
public:
    LauncherContentTab activeTab() const override { return model.activeTab; }
    void prepareForPresentation() override { model.prepareForPresentation(); }
    void resetAfterDismissal() override { model.resetAfterDismissal(); }
    LauncherPanelContentModel* contentModel() override { return &model; }
    LauncherPanelContentModel model{std::make_shared<NoServices>()};
};

class Catalog final : public LauncherPanelCatalog {
public:
    struct Request {
        bool forceRefresh;
        bool includeRecentItems;
        std::function<void(const LauncherSnapshot&)> completion;
    };
    void requestSnapshot(bool forceRefresh, bool includeRecentItems,
                         std::function<void(const LauncherSnapshot&)> completion) override {
        requests.push_back({forceRefresh, includeRecentItems, std::move(completion)});
    }
    std::vector<Request> requests;
};

class Library final : public LauncherPanelLibrary {
public:
    struct Request {
        std::string application;
        std::vector<LauncherRecentItem> sources;
        RecentItemsCompletion completion;
    };
    void prewarmIcons(const std::vector<std::string>& urls, double side) override {
        prewarmed.push_back(urls);
        EXPECT_EQ(side, 60);
    }
    void requestRecentItems(const LauncherApplicationItem& application,
                            std::vector<LauncherRecentItem> sources, int limit,
                            RecentItemsCompletion completion) override {
        EXPECT_EQ(limit, 20);
        requests.push_back({application.name, std::move(sources), std::move(completion)});
    }
    std::vector<std::vector<std::string>> prewarmed;
    std::vector<Request> requests;
};

LauncherApplicationItem app(const std::string& name) {
    return {.name = name,
            .target =
                LauncherApplicationTarget::installedApplication("/nonexistent/" + name + ".app")};
}

const LauncherRecentItem report{.title = "Report", .url = "/d/report.txt"};

class LauncherPanelSnapshotsTest : public ::testing::Test {
protected:
    LauncherPanelSnapshotsTest() {
        sim->addDisplay(platform::DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
        LauncherPanelServices services;
        services.content = content;
        services.catalog = catalog;
        services.library = library;
        controller = LauncherPanelController::make(services, [this] { return panel; });
    }
    // The catalog answers the presentation; its applications are prepared off the main thread
    // unless `prepared` is false.
    void present(LauncherSnapshot snapshot = {{app("Mail"), app("Maps")}, {report}},
                 bool prepared = true) {
        LauncherPresentationRequest request;
        request.preferredDisplayID = 1;
        ASSERT_TRUE(controller->present(request, false, false));
        catalog->requests.back().completion(snapshot);
        if (prepared)
            env.scheduler().runUntilIdle();
    }
    void postModelChange() {
        platform::NotificationCenter::defaultCenter().post(tarvelloModelDidChangeNotification);
    }
    LauncherPanelContentModel& model() { return content->model; }
    void select(const std::string& name) {
        model().selectedEntryKey = LauncherGridEntry::application(app(name)).selectionKey();
        controller->resolveApplicationRecentItems(model().selectedApplicationItem());
    }

    testing::TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    std::shared_ptr<Panel> panel = std::make_shared<Panel>();
    std::shared_ptr<ModelContent> content = std::make_shared<ModelContent>();
    std::shared_ptr<Catalog> catalog = std::make_shared<Catalog>();
    std::shared_ptr<Library> library = std::make_shared<Library>();
    std::shared_ptr<LauncherPanelController> controller;
};

TEST_F(LauncherPanelSnapshotsTest, FirstSnapshotFillsTheGridAndPrewarmsItsPage) {
    present({{app("Mail"), app("Maps")}, {report}}, false);
    EXPECT_TRUE(library->prewarmed.empty()) << "the page's icons wait for its entries";
    env.scheduler().runUntilIdle();
    EXPECT_EQ(model().visibleEntries().size(), 2u);
    ASSERT_EQ(library->prewarmed.size(), 1u);
    EXPECT_EQ(library->prewarmed[0].size(), 2u);
}

TEST_F(LauncherPanelSnapshotsTest, ModelChangesReloadOnceAfterABurst) {
    postModelChange();
    env.scheduler().advance(1);
    present();
    const auto before = catalog->requests.size();
    postModelChange();
    env.scheduler().advance(0.1);
    postModelChange();
    env.scheduler().advance(0.11);
    EXPECT_EQ(catalog->requests.size(), before);
    env.scheduler().advance(0.02);
    EXPECT_EQ(catalog->requests.size(), before + 1);

    controller->dismiss(false);
    postModelChange();
    env.scheduler().advance(1);
    EXPECT_EQ(catalog->requests.size(), before + 1) << "hidden: nothing";
}

TEST_F(LauncherPanelSnapshotsTest, ReloadAnsweredAfterDismissalIsDropped) {
    present();
    int completions = 0;
    controller->reloadCatalogSnapshot(true, [&] { ++completions; });
    auto answer = catalog->requests.back().completion;
    controller->dismiss(false);
    present();
    answer({{app("Other")}, {}});
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(model().visibleEntries().size(), 2u);

    controller->reloadCatalogSnapshot(false, [&] { ++completions; });
    catalog->requests.back().completion({{app("Mail")}, {}});
    EXPECT_EQ(completions, 1);
}

TEST_F(LauncherPanelSnapshotsTest, AnotherSelectionClearsRecentDocumentsAndDropsOldAnswers) {
    present();
    select("Mail");
    ASSERT_EQ(library->requests.size(), 1u);
    EXPECT_EQ(library->requests[0].sources, std::vector<LauncherRecentItem>{report});
    library->requests[0].completion({report});
    EXPECT_EQ(model().applicationRecentSourceItems(), std::vector<LauncherRecentItem>{report});

    select("Maps");
    EXPECT_TRUE(model().resolvedApplicationRecentItems().empty()) << "cleared at once";
    auto stale = library->requests.back().completion;
    select("Mail");
    stale({report});
    EXPECT_TRUE(model().resolvedApplicationRecentItems().empty());

    // Resolved against recent items that are no longer shown.
    auto current = library->requests.back().completion;
    model().isLocked = true;
    model().applySnapshot(model().snapshot().applications, {}, false);
    current({report});
    EXPECT_TRUE(model().resolvedApplicationRecentItems().empty());
}

TEST_F(LauncherPanelSnapshotsTest, ResolutionWithoutRecentItemsAsksTheCatalogFirst) {
    present({{app("Mail")}, {}});
    const auto before = catalog->requests.size();
    select("Mail");
    ASSERT_EQ(catalog->requests.size(), before + 1);
    EXPECT_TRUE(catalog->requests.back().includeRecentItems);
    EXPECT_TRUE(library->requests.empty());
    catalog->requests.back().completion({{app("Mail")}, {report}});
    ASSERT_EQ(library->requests.size(), 1u);
    EXPECT_EQ(library->requests[0].sources, std::vector<LauncherRecentItem>{report});

    // Later reloads of this presentation include recent items.
    controller->reloadCatalogSnapshot(false);
    EXPECT_TRUE(catalog->requests.back().includeRecentItems);
}

} // namespace
} // namespace tarvello
