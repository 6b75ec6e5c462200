#include "stash/views/StashView.h"
#include "StashViewsTesting.h"
#include "platform/desktop/EventTypes.h"
#include "stash/StashClipboardHistoryStore.h"
#include "stash/StashSourceApplicationTracker.h"
#include "stash/StashStore.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <filesystem>
#include <fstream>

using namespace tarvello;
using platform::Appearance;

namespace {

class StashViewTest : public tarvello::testing::StashViewsTest {
protected:
    int changeReports = 0;

    std::unique_ptr<StashView> makeView(QSize size = {38, 34}) {
        auto view = std::make_unique<StashView>();
        view->displayID = 1;
        view->itemsDidChangeHandler = [this] { ++changeReports; };
        layOut(*view, size);
        return view;
    }

    std::string makeFile(const std::string& name) {
        auto path = temporary / name;
        std::ofstream(path) << name;
        return path;
    }

    static std::unique_ptr<QMimeData> filesData(const std::vector<std::string>& paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const auto& path : paths) {
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        }
        data->setUrls(urls);
        return data;
    }
    static std::unique_ptr<QMimeData> textData(const QString& text) {
        auto data = std::make_unique<QMimeData>();
        data->setText(text);
        return data;
    }

    // A drag entering at `x` of the view's middle row, then dropped there; whether each was taken.
    struct DragOutcome {
        bool entered = false;
        bool highlighted = false;
        bool dropped = false;
    };
    DragOutcome dragAndDrop(StashView& view, const QMimeData& data, double x = 30) {
        QPointF point(x, view.height() / 2.0);
        DragOutcome outcome;
        QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&view, &enter);
        outcome.entered = enter.isAccepted();
        outcome.highlighted = view.isDropTargeted();
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &drop);
        outcome.dropped = drop.isAccepted();
        EXPECT_FALSE(view.isDropTargeted()) << "a drop always ends the highlight";
        env.scheduler().runUntilIdle();
        return outcome;
    }

    static void hover(StashView& view, QPointF point) {
        QEnterEvent enter(point, view.mapToGlobal(point), view.mapToGlobal(point));
        QApplication::sendEvent(&view, &enter);
    }
    static bool press(StashView& view, QPointF point) {
        QMouseEvent event(QEvent::MouseButtonPress, point, view.mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }

    void addShelfItems(int count) {
        std::vector<StashItem> items;
        for (int index = 0; index < count; ++index) {
            items.push_back(textItem("item " + std::to_string(index)));
        }
        StashStore::shared().addItems(std::move(items));
        env.scheduler().runUntilIdle();
    }
};

TEST_F(StashViewTest, OnlyTheSquareAtTheRightEdgeIsTheButton) {
    // Each side is at most 34 points and at most the view's.
    auto low = makeView({38, 20});
    EXPECT_EQ(low->buttonRect(), QRectF(4, 0, 34, 20));
    auto small = makeView({20, 20});
    EXPECT_EQ(small->buttonRect(), QRectF(0, 0, 20, 20));

    auto wide = makeView({60, 40});
    EXPECT_EQ(wide->buttonRect(), QRectF(26, 3, 34, 34));
    // Left of the square the bar gets clicks, hover and drops.
    EXPECT_FALSE(press(*wide, {10, 20}));
    hover(*wide, {10, 20});
    EXPECT_FALSE(wide->isHovered());
    auto file = makeFile("a.txt");
    EXPECT_FALSE(dragAndDrop(*wide, *filesData({file}), 10).entered);
    EXPECT_TRUE(StashStore::shared().items().empty());

    hover(*wide, {40, 20});
    EXPECT_TRUE(wide->isHovered());
    EXPECT_TRUE(wide->isHighlighted());
    EXPECT_EQ(wide->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(StashViewTest, TheTrayAndBadgeCountShelfItemsOnly) {
    auto view = makeView();
    EXPECT_STREQ(view->symbolName(), "tray");
    EXPECT_TRUE(view->badgeText().isEmpty());

    addShelfItems(1);
    EXPECT_STREQ(view->symbolName(), "tray.full");
    EXPECT_EQ(view->badgeText(), "1");
    EXPECT_EQ(changeReports, 1);
    auto one = view->badgeFrame();
    EXPECT_EQ(one.width(), 11);
    EXPECT_EQ(one.height(), 11);
    EXPECT_EQ(view->buttonRect().right() - one.right(), 2);
    EXPECT_EQ(one.top() - view->buttonRect().top(), 4);

    addShelfItems(23);
    EXPECT_EQ(view->badgeText(), "24");
    EXPECT_GT(view->badgeFrame().width(), one.width()) << "two digits need a wider badge";
    EXPECT_EQ(view->buttonRect().right() - view->badgeFrame().right(), 2);

    // A clipboard history change only prunes previews.
    env.notifications().post(TarvelloStashClipboardHistoryItemsDidChange, nullptr);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(changeReports, 2);
    EXPECT_EQ(view->badgeText(), "24");
}

TEST_F(StashViewTest, DropsOnTheOwnDisplayJoinTheShelf) {
    auto view = makeView();
    auto outcome =
        dragAndDrop(*view, *filesData({makeFile("a.txt"), makeFile("b.txt"), makeFile("c.txt")}));
    EXPECT_TRUE(outcome.entered);
    EXPECT_TRUE(outcome.highlighted);
    EXPECT_TRUE(outcome.dropped);
    EXPECT_EQ(StashStore::shared().items().size(), 3u);
    EXPECT_EQ(changeReports, 1) << "three files are one change";

    EXPECT_TRUE(dragAndDrop(*view, *textData("hello")).dropped);
    ASSERT_EQ(StashStore::shared().items().size(), 4u);
    EXPECT_NE(StashStore::shared().items().back().payload.as<StashItemPayload::String>(), nullptr);

    struct Refusal {
        const char* what;
        std::optional<std::uint32_t> display;
        QPoint position;
    };
    for (const auto& refusal :
         std::vector<Refusal>{{"another display", 2, {100, 100}}, {"no screen", 1, {-3000, 100}}}) {
        view->displayID = refusal.display;
        view->move(refusal.position);
        auto refused = dragAndDrop(*view, *textData("x"));
        EXPECT_FALSE(refused.entered) << refusal.what;
        EXPECT_FALSE(refused.highlighted) << refusal.what;
        EXPECT_FALSE(refused.dropped) << refusal.what;
    }
    EXPECT_EQ(StashStore::shared().items().size(), 4u);
}

TEST_F(StashViewTest, TurningTheStashOffClearsTheButtonAndRefusesDrops) {
    auto view = makeView();
    addShelfItems(1);
    auto item = StashStore::shared().items().front();
    view->quickLookStashItem(item.id, nullptr);
    ASSERT_TRUE(StashQuickLookPanelController::shared().panel());
    QApplication::setActiveWindow(view.get());
    view->setFocus();
    hover(*view, {30, 17});
    ASSERT_TRUE(view->isHovered());

    view->setStashEnabled(false);
    QApplication::sendPostedEvents();
    EXPECT_FALSE(view->isHovered());
    EXPECT_FALSE(view->hasFocus());
    EXPECT_FALSE(view->isHighlighted());
    EXPECT_FALSE(StashQuickLookPanelController::shared().panel()) << "the panel closes";
    EXPECT_FALSE(press(*view, {30, 17}));
    auto refused = dragAndDrop(*view, *textData("x"));
    EXPECT_FALSE(refused.entered);
    EXPECT_FALSE(refused.highlighted);

    view->setStashEnabled(true);
    EXPECT_TRUE(dragAndDrop(*view, *textData("x")).dropped);
}

TEST_F(StashViewTest, OpeningGoesThroughThePreviewAndClosesTheDetailOnlyOnSuccess) {
    auto view = makeView();
    int dismissals = 0;
    view->dismissStashDetailIfShown = [&dismissals] { ++dismissals; };
    auto note = textItem("abc");
    auto link = linkItem("https://example.org/");

    view->openItem(note);
    ASSERT_EQ(actions.opened.size(), 1u);
    EXPECT_EQ(std::filesystem::path(actions.opened[0]).filename(), note.id.uuidString() + ".txt");
    view->openItem(link);
    EXPECT_EQ(actions.opened.back(), "https://example.org/");
    EXPECT_EQ(dismissals, 2);

    actions.opens = false;
    view->openItem(note);
    EXPECT_EQ(actions.beeps, 1) << "a refused open beeps";
    actions.openWithError = "no such application";
    view->openItemWithApplication(note,
                                  platform::URL::fileURL("/usr/share/applications/x.desktop"));
    EXPECT_EQ(actions.openedWith.back().second, "/usr/share/applications/x.desktop");
    EXPECT_EQ(actions.beeps, 2) << "an Open With error beeps";
    EXPECT_EQ(dismissals, 2) << "the detail stays";

    // No preview: its file cannot be written.
    auto blocked = textItem("blocked");
    std::filesystem::create_directories(view->quickLookPreviewFileStore().storeFolder() + "/" +
                                        blocked.id.uuidString() + ".txt");
    view->openItem(blocked);
    EXPECT_EQ(actions.beeps, 3);
    EXPECT_TRUE(view->openWithApplicationOptions(blocked).empty());

    // A shelf identifier no longer on the shelf does nothing.
    view->quickLookStashItem(note.id, nullptr);
    EXPECT_FALSE(StashQuickLookPanelController::shared().panel());
    EXPECT_EQ(actions.beeps, 3);
}

TEST_F(StashViewTest, PastingWritesTheItemCreditsItsSourceThenPostsCommandV) {
    auto view = makeView();
    int dismissals = 0;
    view->dismissStashDetailIfShown = [&dismissals] { ++dismissals; };
    auto link = linkItem("https://example.org/a");
    link.sourceApplication = StashSourceApplication{"Browser", "org.example.browser", std::nullopt};

    view->pasteItem(link);
    auto items = general->items();
    ASSERT_TRUE(items && items->size() == 1);
    EXPECT_EQ(items->front().string(platform::PasteboardTypes::string), "https://example.org/a");
    EXPECT_EQ(items->front().string(platform::PasteboardTypes::url), "https://example.org/a");
    auto credited = StashSourceApplicationTracker::shared().sourceByGeneralPasteboardChangeCount();
    ASSERT_TRUE(credited.contains(general->changeCount())) << "credited before the next poll";
    EXPECT_EQ(credited.at(general->changeCount()).displayName, "Browser");
    EXPECT_EQ(dismissals, 1);

    auto& events = desktop->simulatedEvents();
    env.scheduler().advance(0.07);
    EXPECT_TRUE(events.postedEvents().empty());
    env.scheduler().advance(0.02);
    auto posted = events.postedEvents();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].event.type, platform::EventType::keyDown);
    EXPECT_EQ(posted[1].event.type, platform::EventType::keyUp);

    // No key event: beep, the clipboard keeps the item.
    events.failEventSourceCreation(true);
    view->pasteItem(textItem("kept"));
    env.scheduler().advance(0.1);
    EXPECT_EQ(actions.beeps, 1);
    EXPECT_EQ(general->items()->front().string(platform::PasteboardTypes::string), "kept");

    // Nothing written: beep, no keystroke, the detail stays.
    events.failEventSourceCreation(false);
    general->setRefusesWrites(true);
    view->pasteItem(textItem("refused"));
    env.scheduler().advance(0.1);
    EXPECT_EQ(actions.beeps, 2);
    EXPECT_EQ(events.postedEvents().size(), 2u);
    EXPECT_EQ(dismissals, 2);
}

TEST_F(StashViewTest, PreviewFilesFollowTheListsAndTheButton) {
    auto view = std::make_unique<StashView>();
    auto other = std::make_unique<StashView>();
    addShelfItems(1);
    auto item = StashStore::shared().items().front();
    view->openItem(item);
    other->openItem(item);
    ASSERT_EQ(actions.opened.size(), 2u);
    EXPECT_NE(actions.opened[0], actions.opened[1]) << "each button keeps its own files";

    // Removing the item from the shelf prunes the shown preview and closes the panel.
    view->quickLookStashItem(item.id, nullptr);
    ASSERT_TRUE(StashQuickLookPanelController::shared().panel());
    StashStore::shared().removeItem(item.id);
    env.scheduler().runUntilIdle();
    QApplication::sendPostedEvents();
    EXPECT_FALSE(StashQuickLookPanelController::shared().panel());
    EXPECT_FALSE(std::filesystem::exists(actions.opened[0]));

    auto otherFolder = other->quickLookPreviewFileStore().storeFolder();
    addShelfItems(1);
    view->openItem(StashStore::shared().items().front());
    auto folder = view->quickLookPreviewFileStore().storeFolder();
    view.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(std::filesystem::exists(otherFolder));
}

TEST_F(StashViewTest, Pictures) {
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        StashStore::serviceSlot().replace(nullptr);
        auto empty = makeView();
        render(*empty, "button-empty", appearance);
        addShelfItems(1);
        render(*empty, "button-1-item", appearance);
        hover(*empty, {20, 17});
        render(*empty, "button-hovered", appearance);
        addShelfItems(23);
        auto full = makeView();
        render(*full, "button-24-items", appearance);
        auto dragged = textData("x");
        QDragEnterEvent enter(QPoint(20, 17), Qt::CopyAction, dragged.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(full.get(), &enter);
        ASSERT_TRUE(full->isDropTargeted());
        render(*full, "button-drop-target", appearance);
        auto focused = makeView();
        QApplication::setActiveWindow(focused.get());
        focused->setFocus();
        ASSERT_TRUE(focused->hasFocus());
        render(*focused, "button-focused", appearance);
        focused->setStashEnabled(false);
        auto off = render(*focused, "button-off", appearance);
        auto background = platform::paletteFor(appearance).color(QPalette::Window);
        bool blank = true;
        for (int y = 0; y < off.height(); ++y) {
            for (int x = 0; x < off.width(); ++x) {
                blank = blank && off.pixelColor(x, y) == background;
            }
        }
        EXPECT_TRUE(blank) << "a turned-off Stash draws nothing";
    }
}

} // namespace
