#include "stash/views/StashDetailView.h"
#include "StashViewsTesting.h"
#include "foundation/views/TarvelloLabel.h"
#include "performance/views/PerformanceInsetRoundedView.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/ui/OverlayScrollBar.h"
#include "stash/StashClipboardHistoryStore.h"
#include "stash/StashNotesStore.h"
#include "stash/StashStore.h"
#include "stash/views/StashDetailTabControl.h"
#include "stash/views/StashDetailViewController.h"
#include "stash/views/StashItemView.h"
#include "stash/views/StashNotesEditor.h"
#include "stash/views/StashView.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

#include <fstream>

using namespace tarvello;
using platform::Appearance;
using Tab = StashDetailTab;
namespace Flag = platform::EventFlag;
namespace KeyCode = platform::KeyCode;

namespace {

class StashDetailViewTest : public tarvello::testing::StashViewsTest {
protected:
    std::vector<bool> dragReports;
    StashView source;
    platform::ScopedServiceOverride<StashNotesStore> freshNotes{nullptr};
    QWidget window;
    std::unique_ptr<StashDetailViewController> controller = makeController();

    std::unique_ptr<StashDetailViewController> makeController() {
        StashDetailViewController::Services services;
        services.dragTargeted = [this](bool targeted) { dragReports.push_back(targeted); };
        services.demoStashItems = [] { return makeDemoStashItems(); };
        return std::make_unique<StashDetailViewController>(std::move(services));
    }
    static std::vector<StashItem> makeDemoStashItems() {
        std::vector<StashItem> items;
        for (const char* title : {"Overview.png", "example.org", "Release checklist"}) {
            auto item = textItem(title, title);
            item.icon = StashIcon::symbol("checklist");
            items.push_back(item);
        }
        return items;
    }

    StashDetailView& present() {
        auto& view = controller->detailView();
        if (!view.parentWidget()) {
            view.setParent(&window);
            layOut(window, {StashDetailView::width, StashDetailView::height});
            QApplication::setActiveWindow(&window);
        }
        controller->beginPresentation(source);
        env.scheduler().runUntilIdle();
        return view;
    }
    void addShelf(std::vector<std::string> titles) {
        std::vector<StashItem> items;
        for (const auto& title : titles) {
            items.push_back(textItem(title, title));
        }
        StashStore::shared().addItems(std::move(items));
        env.scheduler().runUntilIdle();
    }
    static std::string count(StashDetailView& view) {
        return view.countLabel().text().toStdString();
    }
    static std::vector<std::string> titles(StashDetailView& view) {
        std::vector<std::string> result;
        for (auto* row : view.visibleRows()) {
            result.push_back(row->item().title);
        }
        return result;
    }
    static std::optional<std::string> focusedTitle(StashDetailView& view) {
        for (auto* row : view.visibleRows()) {
            if (row->hasFocus()) {
                return row->item().title;
            }
        }
        return std::nullopt;
    }
    static void key(QWidget& target, int key, const QString& text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&target, &event);
    }
    std::unique_ptr<QMimeData> files() {
        auto path = temporary / "dropped.txt";
        std::ofstream(path) << "dropped";
        auto data = std::make_unique<QMimeData>();
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        return data;
    }
    static bool drag(StashDetailView& view, QEvent::Type type, const QMimeData& data) {
        QPoint point(100, 200);
        if (type == QEvent::Drop) {
            QDropEvent event(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&view, &event);
            return event.isAccepted();
        }
        if (type == QEvent::DragEnter) {
            QDragEnterEvent event(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&view, &event);
            return event.isAccepted();
        }
        QDragMoveEvent event(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }
};

TEST_F(StashDetailViewTest, TabsCountTheirItemsAndCharacters) {
    auto& view = present();
    EXPECT_EQ(view.size(), QSize(448, 574));
    EXPECT_EQ(view.tabControl().size(), QSize(132, 28));
    EXPECT_EQ(count(view), "0 items");
    EXPECT_TRUE(view.emptyLabel(Tab::stash).isVisibleTo(&view));

    addShelf({"one"});
    EXPECT_EQ(count(view), "1 item");
    EXPECT_FALSE(view.emptyLabel(Tab::stash).isVisibleTo(&view));
    addShelf({"two"});
    EXPECT_EQ(count(view), "2 items");
    auto rows = view.visibleRows();
    ASSERT_EQ(rows.size(), 2u);
    QApplication::sendPostedEvents();
    EXPECT_EQ(rows[0]->height(), 38);
    EXPECT_EQ(rows[1]->y() - rows[0]->y(), 38 + 6);

    view.selectTab(Tab::clipboard);
    EXPECT_EQ(count(view), "0 items");
    EXPECT_TRUE(view.emptyLabel(Tab::clipboard).isVisibleTo(&view));
    EXPECT_EQ(view.rows(Tab::clipboard).size(), 0u);

    view.selectTab(Tab::notes);
    view.notesEditor().insertWithinLimit(
        QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467"));
    EXPECT_EQ(count(view), "1 character") << "a joined emoji is one character";
    view.notesEditor().insertWithinLimit(" and eleven");
    EXPECT_EQ(count(view), "12 characters");
    EXPECT_FALSE(view.notesPlaceholder().isVisibleTo(&view));
}

TEST_F(StashDetailViewTest, DropsJoinTheShelfFromTheListTabsOnly) {
    auto& view = present();
    auto data = files();
    view.selectTab(Tab::notes);
    EXPECT_FALSE(drag(view, QEvent::DragEnter, *data));
    EXPECT_FALSE(view.isDropTargeted());

    view.selectTab(Tab::clipboard);
    EXPECT_TRUE(drag(view, QEvent::DragEnter, *data));
    EXPECT_TRUE(view.isDropTargeted());
    EXPECT_NE(view.card(Tab::stash).fillColor(), std::nullopt);
    EXPECT_EQ(view.card(Tab::stash).fillColor(), view.card(Tab::notes).fillColor())
        << "all three cards change together";
    QMimeData nothing;
    EXPECT_FALSE(drag(view, QEvent::DragEnter, nothing));
    EXPECT_TRUE(view.isDropTargeted()) << "a refused entry leaves the highlight";
    EXPECT_FALSE(drag(view, QEvent::DragMove, nothing));
    EXPECT_FALSE(view.isDropTargeted()) << "the next move clears it";

    drag(view, QEvent::DragEnter, *data);
    EXPECT_TRUE(drag(view, QEvent::Drop, *data));
    env.scheduler().runUntilIdle();
    EXPECT_EQ(StashStore::shared().items().size(), 1u);
    EXPECT_FALSE(view.isDropTargeted());

    drag(view, QEvent::DragEnter, *data);
    controller->endPresentation();
    EXPECT_FALSE(view.isDropTargeted()) << "hiding mid-drag clears the highlight";
    EXPECT_EQ(dragReports, (std::vector<bool>{true, false, true, false, true, false}));

    present();
    source.setStashEnabled(false);
    EXPECT_FALSE(drag(view, QEvent::DragEnter, *data)) << "nothing while the Stash is off";
}

TEST_F(StashDetailViewTest, ArrowsWalkTheRowsAndTheFocusSurvivesRemovals) {
    auto& view = present();
    addShelf({"a", "b", "c"});
    view.setFocus();
    key(view, Qt::Key_Up);
    EXPECT_EQ(focusedTitle(view), "c") << "Up from no row: the last";
    key(*QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(focusedTitle(view), "c") << "Down on the last stays";
    view.setFocus();
    key(view, Qt::Key_Down);
    EXPECT_EQ(focusedTitle(view), "a");
    key(*QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(focusedTitle(view), "b");

    key(*QApplication::focusWidget(), Qt::Key_Delete);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(titles(view), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(focusedTitle(view), "c") << "the row taking its place";
    key(*QApplication::focusWidget(), Qt::Key_Delete);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(focusedTitle(view), "a") << "the new last row";
    key(*QApplication::focusWidget(), Qt::Key_Delete);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(view.hasFocus()) << "no rows: the detail view";
}

// Copying an entry again brings it to the front, and its focused row goes along.
TEST_F(StashDetailViewTest, AClipboardRowKeepsItsFocusWhenItsEntryMovesToTheFront) {
    auto& history = StashClipboardHistoryStore::shared();
    history.startCoreRuntime();
    auto copy = [&](const char* text) {
        general->writeString(text);
        env.scheduler().advance(StashClipboardHistoryStore::slowPollInterval);
    };
    for (const char* text : {"first", "second", "third"}) {
        copy(text);
    }
    auto& view = present();
    view.selectTab(Tab::clipboard);
    ASSERT_EQ(titles(view), (std::vector<std::string>{"third", "second", "first"}));
    view.focusRow(*view.visibleRows()[2]);
    copy("first");
    EXPECT_EQ(titles(view), (std::vector<std::string>{"first", "third", "second"}));
    EXPECT_EQ(focusedTitle(view), "first");
    copy("fourth");
    EXPECT_EQ(focusedTitle(view), "first") << "a new entry above leaves the focus where it is";
}

// The rows' scroll bar lies over them, taking no width, and shows only while they scroll.
TEST_F(StashDetailViewTest, TheScrollBarLiesOverTheRowsAndShowsWhileTheyScroll) {
    auto& view = present();
    addShelf({"a", "b"});
    const int width = view.visibleRows()[0]->width();
    std::vector<std::string> many;
    for (int index = 0; index < 20; ++index) {
        many.push_back("item " + std::to_string(index));
    }
    addShelf(many);
    QApplication::sendPostedEvents();
    EXPECT_EQ(view.visibleRows()[0]->width(), width);
    platform::OverlayScrollBar* bar = nullptr;
    for (auto* candidate : view.findChildren<platform::OverlayScrollBar*>()) {
        bar = candidate->maximum() > 0 ? candidate : bar;
    }
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isShowing());

    view.setFocus();
    key(view, Qt::Key_Up); // the last row, scrolled into view
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(bar->isShowing());
    render(view, "detail-scrolled", Appearance::light);
    env.scheduler().advance(platform::OverlayScrollBar::hideDelay);
    EXPECT_FALSE(bar->isShowing());
}

TEST_F(StashDetailViewTest, KeysPickTabsAndEditTheNoteOnlyOnItsTab) {
    auto& view = present();
    EXPECT_TRUE(view.handleKeyEquivalent(KeyCode::digit2, Flag::command, "2"));
    EXPECT_EQ(view.activeTab(), Tab::clipboard);
    EXPECT_FALSE(view.handleKeyEquivalent(KeyCode::digit4, Flag::command, "4"));
    EXPECT_FALSE(view.handleKeyEquivalent(KeyCode::z, Flag::command, "z"));
    EXPECT_EQ(view.activeTab(), Tab::clipboard);
    view.selectTab(Tab::stash);
    EXPECT_TRUE(view.handleKeyEquivalent(KeyCode::leftBracket, Flag::command | Flag::shift, "{"));
    EXPECT_EQ(view.activeTab(), Tab::notes);
    EXPECT_TRUE(view.notesEditor().hasFocus()) << "the Notes tab puts the caret in the note";

    // Command-V pastes into the note wherever the focus is, cut to what fits.
    view.setFocus();
    QGuiApplication::clipboard()->setText(QString(40000, 'p'));
    EXPECT_TRUE(view.handleKeyEquivalent(KeyCode::v, Flag::command, "v"));
    EXPECT_EQ(env.defaults().string(StashNotesStore::key)->size(), 32768u);
    key(view.notesEditor(), Qt::Key_A, "a");
    EXPECT_EQ(view.notesEditor().toPlainText().size(), 32768) << "a full note takes nothing";

    view.handleKeyEquivalent(KeyCode::a, Flag::command, "a");
    key(view.notesEditor(), Qt::Key_Delete);
    EXPECT_FALSE(env.defaults().object(StashNotesStore::key)) << "an empty note is no key";
    view.notesEditor().insertWithinLimit("x");
    EXPECT_EQ(env.defaults().string(StashNotesStore::key), "x");

    // Reopening keeps the text and the tab, not the undo history.
    controller->endPresentation();
    present();
    EXPECT_EQ(view.activeTab(), Tab::notes);
    EXPECT_EQ(view.notesEditor().toPlainText(), "x");
    EXPECT_FALSE(view.notesEditor().document()->isUndoAvailable());
    EXPECT_TRUE(view.handleKeyEquivalent(KeyCode::z, Flag::command, "z"))
        << "nothing to undo, still taken";
    EXPECT_EQ(view.notesEditor().toPlainText(), "x");
}

TEST_F(StashDetailViewTest, ShelfActionsFindTheirItemOrDoNothing) {
    auto& view = present();
    addShelf({"kept", "gone"});
    auto rows = view.visibleRows();
    ASSERT_EQ(rows.size(), 2u);
    auto gone = rows[1]->item();
    StashStore::shared().removeItem(gone.id);
    // The row still stands until the list is handed over; its actions find nothing.
    rows[1]->openHandler(gone);
    rows[1]->quickLookHandler(gone, *rows[1]);
    EXPECT_TRUE(rows[1]->openWithApplicationsProvider(gone).empty());
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(actions.opened.empty());
    EXPECT_FALSE(StashQuickLookPanelController::shared().panel());

    auto kept = view.visibleRows().front();
    kept->openHandler(kept->item());
    EXPECT_EQ(actions.opened.size(), 1u);
}

TEST_F(StashDetailViewTest, DemoShowsTheDemoShelfAndItsRowsAct) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    addShelf({"real"});
    auto& view = present();
    EXPECT_EQ(titles(view),
              (std::vector<std::string>{"Overview.png", "example.org", "Release checklist"}));
    view.selectTab(Tab::clipboard);
    EXPECT_TRUE(view.clipboardItems().empty());
    view.selectTab(Tab::stash);
    auto* row = view.visibleRows()[2];
    row->setFocus();
    key(*row, Qt::Key_Space);
    ASSERT_TRUE(StashQuickLookPanelController::shared().panel()) << "Quick Look of a demo row";
    EXPECT_EQ(StashQuickLookPanelController::shared().panel()->windowTitle(), "Release checklist");
}

TEST_F(StashDetailViewTest, LongTitlesWithControlCharactersStayOnOneLine) {
    std::vector<StashItem> items;
    for (int index = 0; index < 24; ++index) {
        std::string title(8192, 'x');
        title[10] = '\n';
        title[20] = '\x07';
        title[30] = '\t';
        items.push_back(textItem("body", title));
    }
    StashDetailView::Handlers handlers;
    handlers.clipboardItems = [items] { return items; };
    StashDetailView view(handlers, std::make_unique<QToolButton>(), {});
    layOut(view, view.size());
    view.beginPresentation();
    view.setStashItems(items);
    view.reloadClipboardItems(false);
    for (auto tab : {Tab::stash, Tab::clipboard}) {
        auto rows = view.rows(tab);
        ASSERT_EQ(rows.size(), 24u);
        for (auto* row : rows) {
            EXPECT_EQ(row->displayTitle().find_first_of("\n\t\x07"), std::string::npos);
            EXPECT_EQ(row->height(), 38);
        }
    }
    render(view, "detail-long-titles", Appearance::light);
}

TEST_F(StashDetailViewTest, Pictures) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        auto& view = present();
        view.selectTab(Tab::stash);
        view.applyAppearance();
        auto rows = view.visibleRows();
        ASSERT_FALSE(rows.empty());
        view.focusRow(*rows[1]);
        render(view, "detail-stash", appearance);
        view.selectTab(Tab::clipboard);
        render(view, "detail-clipboard", appearance);
        view.selectTab(Tab::notes);
        view.notesEditor().clear();
        view.setFocus();
        render(view, "detail-notes-empty", appearance);
        view.notesEditor().insertWithinLimit("Call the printer shop\nBuy stamps");
        render(view, "detail-notes", appearance);
        view.selectTab(Tab::stash);
        auto data = files();
        drag(view, QEvent::DragEnter, *data);
        render(view, "detail-drop", appearance);
        QDragLeaveEvent leave;
        QApplication::sendEvent(&view, &leave);
        controller->endPresentation();
    }
}

} // namespace
