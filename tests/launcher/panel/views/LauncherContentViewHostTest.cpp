#include "launcher/panel/views/LauncherContentViewHost.h"

#include "LauncherViewTestSupport.h"
#include "launcher/files/LauncherFolderAccess.h"
#include "launcher/files/LauncherFolderConfiguration.h"
#include "launcher/panel/LauncherContentInteraction.h"
#include "launcher/panel/LauncherEmptyState.h"
#include "launcher/panel/LauncherPanelKeyDispatch.h"
#include "launcher/panel/views/LauncherLayerView.h"
#include "launcher/panel/views/LauncherPanel.h"
#include "launcher/panel/views/LauncherPanelContentView.h"
#include "launcher/panel/views/LauncherSearchField.h"
#include "launcher/panel/views/LauncherSymbolButton.h"
#include "launcher/panel/views/LauncherTabControl.h"
#include "launcher/panel/views/LauncherTextLabel.h"
#include "platform/ui/Animator.h"
#include "platform/ui/PreviewView.h"
#include "platform/ui/WidgetImage.h"
#include "support/TemporaryFolder.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <fstream>

using namespace tarvello;
namespace support = tarvello::testing;
using Style = TarvelloSettings::InterfaceStyle;

namespace {

class RecordingDelegate final : public LauncherPanelContentViewDelegate {
public:
    void resolveApplicationRecentItems(const std::optional<LauncherApplicationItem>&) override {}
    void reloadCatalogSnapshot() override {}
    void openFilePathBarComponent(const std::string&, bool) override {}
    void openFileAccessSettings() override { calls.push_back("settings"); }
    void requestFileAccess() override { calls.push_back("request"); }
    void dismissForCancel() override { calls.push_back("dismiss"); }
    std::vector<std::string> calls;
};

class LauncherContentViewHostTest : public ::testing::Test, protected support::LauncherViewFixture {
protected:
    LauncherContentViewHostTest() {
        LauncherPanelContentView::lastSelectedTab() = LauncherContentTab::applications;
        useStyle(Style::followSystem);
        view->setDelegate(delegate);
        panel.setContentView(view.get());
        panel.keyDispatcher = [this](const platform::KeyInput& key) {
            return dispatchLauncherPanelKeyEvent(launcherKeyEvent(key), target,
                                                 &view->interaction());
        };
        panel.resize(548, 600);
        panel.show();
        panel.activateWindow();
        application.processEvents();
    }
    ~LauncherContentViewHostTest() override { panel.setContentView(nullptr); }

    void showApplications(int count) {
        std::vector<LauncherApplicationItem> apps;
        for (int index = 0; index < count; ++index)
            apps.push_back(support::applicationItem("App " + std::to_string(100 + index)));
        view->selectTab(LauncherContentTab::applications);
        view->prepareForPresentation();
        view->model().applySnapshot(apps, {}, false);
        env.scheduler().runUntilIdle(); // the applications are prepared off the main thread
        view->restoreFirstResponder();
    }
    void showFiles(std::vector<LauncherRecentItem> files) {
        view->selectTab(LauncherContentTab::files);
        view->prepareForPresentation();
        view->model().applySnapshot({}, std::move(files), false);
        view->restoreFirstResponder();
    }
    // `widget` in both looks, as "<name>-light.png" and "<name>-dark.png".
    void writePictures(QWidget& widget, const std::string& name) {
        for (auto style : {Style::light, Style::dark}) {
            useStyle(style);
            view->applyAppearance();
            platform::writeWidgetPng(
                widget, outputFile(name + (style == Style::dark ? "-dark" : "-light") + ".png"), 2);
        }
    }
    // A key typed into whatever holds the keyboard, as the window delivers it.
    void type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QString text = {}) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &panel;
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
    }

    std::shared_ptr<support::QuietContentServices> services =
        std::make_shared<support::QuietContentServices>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::unique_ptr<LauncherPanelContentView> view =
        std::make_unique<LauncherPanelContentView>(services);
    support::AlwaysVisiblePanel target;
    LauncherPanel panel{[] {}};
};

TEST_F(LauncherContentViewHostTest, TypingSearchesAndEscapeUnwindsSearchThenPanel) {
    showApplications(30);
    ASSERT_TRUE(view->hasFocus());
    type(Qt::Key_A, Qt::ShiftModifier, "A");
    EXPECT_TRUE(view->model().isSearchPresented);
    EXPECT_EQ(view->searchField().text(), "A");
    EXPECT_EQ(view->model().searchText(), "A");
    EXPECT_TRUE(view->searchContainerView().isVisibleTo(view.get()));
    EXPECT_FALSE(view->tabControl().isVisibleTo(view.get()));
    // Right in the field moves the grid, not the caret.
    const auto first = view->model().selectedSlotIndex();
    type(Qt::Key_Right);
    EXPECT_EQ(view->model().selectedSlotIndex(), first ? *first + 1 : 0);
    EXPECT_EQ(view->searchField().cursorPosition(), 1);
    type(Qt::Key_Escape);
    EXPECT_FALSE(view->model().isSearchPresented);
    EXPECT_EQ(view->searchField().text(), "");
    EXPECT_TRUE(view->hasFocus());
    type(Qt::Key_Escape);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"dismiss"});
}

TEST_F(LauncherContentViewHostTest, ThePanelsKeysLockAndTurnPages) {
    showApplications(30);
    type(Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(view->model().isLocked);
    EXPECT_EQ(view->lockToggleButton().accessibleName(), "Launcher locked open");
    type(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(view->model().currentPage, 1);
    EXPECT_EQ(view->displayedPage(), 1);
    type(Qt::Key_1, Qt::ControlModifier, "1");
    EXPECT_EQ(view->model().activeTab, LauncherContentTab::applications);
    type(Qt::Key_2, Qt::ControlModifier, "2");
    EXPECT_EQ(view->model().activeTab, LauncherContentTab::files);
    EXPECT_EQ(view->tabControl().selectedSegment(), 1);
    EXPECT_EQ(view->searchField().placeholderText(), "Search files and folders");
}

TEST_F(LauncherContentViewHostTest, TheWheelAndASwipeTurnPages) {
    platform::ScopedInstantAnimations instant;
    showApplications(45);
    QWheelEvent notch(QPointF(100, 200), QPointF(100, 200), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &notch);
    EXPECT_EQ(view->model().currentPage, 1);

    // Fingers to the left under the natural scroll direction.
    const auto swipe = [&](int deltaX, Qt::ScrollPhase phase) {
        QWheelEvent event(QPointF(100, 200), QPointF(100, 200), QPoint(deltaX, 0), QPoint(),
                          Qt::NoButton, Qt::NoModifier, phase, true);
        QApplication::sendEvent(view.get(), &event);
    };
    swipe(-40, Qt::ScrollBegin);
    swipe(-40, Qt::ScrollUpdate);
    EXPECT_TRUE(view->swipeOverlayContainer().isVisibleTo(view.get()));
    EXPECT_FALSE(view->collectionView().isVisibleTo(view.get()));
    EXPECT_EQ(view->swipeTargetRenderPage, 2);
    EXPECT_EQ(view->swipeCurrentRenderCollectionView().x(), -80);
    swipe(0, Qt::ScrollEnd);
    EXPECT_EQ(view->model().currentPage, 2);
    EXPECT_FALSE(view->swipeOverlayContainer().isVisibleTo(view.get()));
    EXPECT_TRUE(view->collectionView().isVisibleTo(view.get()));
    const auto records = instant.animator().records(view->swipeOverlayContainer());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_DOUBLE_EQ(records[0].duration, 0.19);
    EXPECT_EQ(records[0].timingCurve, (platform::TimingCurve{0.24, 0.88, 0.24, 1.0}));
}

TEST_F(LauncherContentViewHostTest, QuickLookShowsScrollsAndClosesOnTheSelectedFile) {
    support::TemporaryFolder folder;
    std::ofstream text(folder / "notes.txt");
    for (int line = 0; line < 300; ++line)
        text << "Line " << line << " of the notes\n";
    text.close();
    std::ofstream(folder / "other.txt") << "Other";
    showFiles(
        {support::recentItem(folder / "notes.txt"), support::recentItem(folder / "other.txt")});
    view->model().selectSlot(0);
    type(Qt::Key_Space, Qt::NoModifier, " ");
    auto& content = view->interaction();
    ASSERT_TRUE(content.isShowingQuickLookPreview());
    EXPECT_TRUE(view->quickLookOverlayView().isVisibleTo(view.get()));
    EXPECT_EQ(view->quickLookTitleLabel().text(), "notes.txt");
    auto* preview = view->interactionHost().previewView();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->kind(), platform::PreviewView::Kind::text);
    preview->layout()->activate();
    auto* document = preview->firstDocumentScrollArea();
    ASSERT_TRUE(document);
    type(Qt::Key_PageDown);
    EXPECT_GT(document->verticalScrollBar()->value(), 0) << "page down moves down the text";
    type(Qt::Key_Home);
    EXPECT_EQ(document->verticalScrollBar()->value(), 0) << "home goes to the top";
    writePictures(*view, "quick-look");
    type(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(view->quickLookTitleLabel().text(), "other.txt");
    type(Qt::Key_Escape);
    EXPECT_FALSE(content.isShowingQuickLookPreview());
    EXPECT_FALSE(view->quickLookOverlayView().isVisibleTo(view.get()));
    EXPECT_EQ(view->model().selectedRecentItem()->title, "other.txt");
    EXPECT_TRUE(view->hasFocus());
}

TEST_F(LauncherContentViewHostTest, AnEmptyFilesTabAsksForAccessAndTheButtonActs) {
    showFiles({});
    EXPECT_TRUE(view->emptyLabel().isVisibleTo(view.get()));
    EXPECT_EQ(view->emptyLabel().text(), "Tarvello needs permission to read your files.");
    ASSERT_TRUE(view->emptyAccessButton().isVisibleTo(view.get()));
    EXPECT_EQ(view->emptyAccessButton().text(), "Allow Access…");
    writePictures(panel, "empty-access");
    view->emptyAccessButton().click();
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"request"});
    view->selectTab(LauncherContentTab::applications);
    EXPECT_EQ(view->emptyLabel().text(), "Nothing to show.");
    EXPECT_FALSE(view->emptyAccessButton().isVisibleTo(view.get()));
}

// This desktop asks no consent before a folder is read: a fresh home with a readable Documents
// folder (and no Desktop or Downloads) shows the files tab without asking for anything.
TEST_F(LauncherContentViewHostTest, AReadableDocumentsFolderNeedsNoPrompt) {
    std::filesystem::remove(home / "Desktop");
    std::filesystem::remove(home / "Downloads");
    fileSystem->failOpen(home / "Documents", 0);
    showFiles({});
    EXPECT_EQ(view->emptyLabel().text().toStdString(), LauncherEmptyStateText::noRecentFiles);
    EXPECT_FALSE(view->emptyAccessButton().isVisibleTo(view.get()));
    EXPECT_THAT(launcherAccessibleFolderURLs().authorized,
                ::testing::ElementsAre(home / "Documents"));
}

// The refusal's reason is longer than the grid is wide: it goes on several lines inside the grid
// instead of running past the panel's edges.
TEST_F(LauncherContentViewHostTest, ARefusalsLongReasonWrapsInsideTheGrid) {
    for (const auto& folder : launcherDefaultFolderURLs()) {
        addLauncherDeniedSystemFolder(folder);
    }
    showFiles({});
    auto& label = view->emptyLabel();
    ASSERT_EQ(label.text().toStdString(), LauncherEmptyStateText::accessDenied);
    EXPECT_EQ(view->emptyAccessButton().text(), "Check Again");
    const auto grid = view->collectionView().geometry();
    EXPECT_GE(label.geometry().left(), grid.left());
    EXPECT_LE(label.geometry().right(), grid.right());
    EXPECT_GE(label.height(), 2 * label.lineHeight()) << "on several lines";
    EXPECT_GT(view->emptyAccessButton().geometry().top(), label.geometry().bottom());
    writePictures(panel, "empty-denied");
}

} // namespace
