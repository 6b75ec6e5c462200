#include "stash/views/StashItemView.h"
#include "StashViewsTesting.h"
#include "platform/ui/MenuModel.h"
#include "platform/ui/RecordingMenuPresenter.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <string>
#include <vector>

using namespace tarvello;
using platform::Appearance;

namespace {

class StashItemViewTest : public tarvello::testing::StashViewsTest {
protected:
    platform::ScopedRecordingMenuPresenter menus;
    std::vector<std::string> calls;

    // A row wired to record every handler call by name.
    std::unique_ptr<StashItemView> makeRow(StashItem item, bool removable = true) {
        auto row = std::make_unique<StashItemView>(std::move(item));
        row->openHandler = [this](const StashItem&) { calls.push_back("open"); };
        row->quickLookHandler = [this](const StashItem&, StashItemView&) {
            calls.push_back("quickLook");
        };
        row->focusMoveHandler = [this](StashItemView&, int step) {
            calls.push_back("move " + std::to_string(step));
        };
        if (removable) {
            row->removeHandler = [this](const StashItem&) { calls.push_back("remove"); };
        }
        row->openWithApplicationsProvider = [](const StashItem&) {
            return std::vector<StashOpenApplicationOption>{
                {platform::URL::fileURL("/apps/editor.desktop"), "Editor", std::nullopt, true},
                {platform::URL::fileURL("/apps/viewer.desktop"), "Viewer", std::nullopt, false}};
        };
        row->openWithApplicationHandler = [this](const StashItem&, const platform::URL& url) {
            calls.push_back("openWith " + url.path());
        };
        return row;
    }

    static StashItem sourcedItem(std::string title) {
        auto item = textItem("text", std::move(title));
        item.icon = StashIcon::symbol("doc");
        item.sourceApplication =
            StashSourceApplication{"Notes", "org.example.notes", StashIcon::symbol("note.text")};
        return item;
    }

    static bool key(QWidget& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&target, &event);
        return event.isAccepted();
    }
    static void mouse(QWidget& target, QEvent::Type type, Qt::MouseButton button) {
        QPointF point(20, 19);
        QMouseEvent event(type, point, target.mapToGlobal(point), button, button, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    }
    std::vector<std::string> menuTitles() {
        std::vector<std::string> titles;
        for (const auto& item : menus->open()->menu->items) {
            titles.push_back(item.isSeparator ? "-" : item.title);
        }
        return titles;
    }
};

TEST_F(StashItemViewTest, TitlesShowOnOneCleanLineWithTheirSourceInTheTip) {
    EXPECT_EQ(StashItemView(textItem("x", "a\t\nb")).displayTitle(), "a b");
    StashItemView longTitle(textItem("x", std::string(300, 'w')));
    EXPECT_EQ(longTitle.displayTitle().size(), 160u);
    StashItemView controlOnly(textItem("x", "\x01\x02"));
    EXPECT_EQ(controlOnly.displayTitle(), "\x01\x02") << "nothing left: the title as it is";

    StashItemView sourced(sourcedItem("Shopping"));
    EXPECT_EQ(sourced.toolTip(), "Shopping\nFrom Notes");
    EXPECT_EQ(longTitle.toolTip().size(), 160);
}

TEST_F(StashItemViewTest, KeysAndClicksReachTheHandlers) {
    auto row = makeRow(textItem("x"));
    layOut(*row, {300, 38});
    EXPECT_TRUE(key(*row, Qt::Key_Return));
    EXPECT_TRUE(key(*row, Qt::Key_Enter, Qt::KeypadModifier));
    EXPECT_TRUE(key(*row, Qt::Key_Space));
    EXPECT_TRUE(key(*row, Qt::Key_Backspace));
    EXPECT_TRUE(key(*row, Qt::Key_Down, Qt::KeypadModifier));
    EXPECT_TRUE(key(*row, Qt::Key_Up));
    EXPECT_FALSE(key(*row, Qt::Key_Down, Qt::AltModifier)) << "arrows with Option pass";
    EXPECT_FALSE(key(*row, Qt::Key_Up, Qt::ShiftModifier));
    mouse(*row, QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(*row, QEvent::MouseButtonDblClick, Qt::LeftButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"open", "open", "quickLook", "remove", "move 1",
                                               "move -1", "open"}));

    auto clipboardRow = makeRow(textItem("y"), false);
    EXPECT_FALSE(key(*clipboardRow, Qt::Key_Delete)) << "no removal: Delete passes";
}

TEST_F(StashItemViewTest, TheContextMenuOffersTheActionsTheListGave) {
    auto row = makeRow(textItem("x"));
    layOut(*row, {300, 38});
    mouse(*row, QEvent::MouseButtonPress, Qt::RightButton);
    ASSERT_TRUE(menus->open());
    EXPECT_EQ(menuTitles(),
              (std::vector<std::string>{"Open", "Open With", "Quick Look", "-", "Remove"}));
    const auto& openWith = *menus->open()->menu->items[1].submenu;
    EXPECT_EQ(openWith.items[0].title, "Editor (default)");
    EXPECT_EQ(openWith.items[1].title, "Viewer");
    ASSERT_TRUE(menus->choose({"Open With", "Viewer"}));
    ASSERT_EQ(calls.back(), "openWith /apps/viewer.desktop");

    // An entry that carries no application beeps.
    row->showContextMenu({5, 5});
    auto entry = menus->open()->menu->items[1].submenu->items[0];
    entry.representedObject.reset();
    entry.action(entry);
    EXPECT_EQ(actions.beeps, 1);
    menus->dismiss();

    auto clipboardRow = makeRow(textItem("y"), false);
    clipboardRow->primaryActionTitle = "Paste";
    clipboardRow->openWithApplicationsProvider = nullptr;
    clipboardRow->showContextMenu({5, 5});
    EXPECT_EQ(menuTitles(), (std::vector<std::string>{"Paste", "Quick Look"}));
    calls.clear();
    ASSERT_TRUE(menus->choose({"Paste"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"open"}));
}

TEST_F(StashItemViewTest, ADragCarriesEveryTypeOfTheItem) {
    auto rich =
        StashItem{platform::UUID::random(), "Rich", std::nullopt,
                  StashItemPayload::richText(std::string("{\\rtf1 Hi}"), "Hi"), std::nullopt};
    auto data = StashItemView(rich).makeDragData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->data("text/rtf").toStdString(), "{\\rtf1 Hi}");
    EXPECT_EQ(data->text().toStdString(), "Hi");
    auto link = StashItemView(linkItem("https://example.org/")).makeDragData();
    ASSERT_TRUE(link);
    ASSERT_EQ(link->urls().size(), 1);
    EXPECT_EQ(link->urls()[0].toString().toStdString(), "https://example.org/");
}

TEST_F(StashItemViewTest, AnotherRowsFocusTakesTheHoverHighlight) {
    QWidget list;
    auto* layout = new QVBoxLayout(&list);
    auto* first = new StashItemView(sourcedItem("First"));
    auto* second = new StashItemView(sourcedItem("Second"));
    layout->addWidget(first);
    layout->addWidget(second);
    layOut(list, {300, 90});
    QApplication::setActiveWindow(&list);
    second->setHovered(true);
    EXPECT_TRUE(second->isEmphasized());
    first->requestFocus();
    ASSERT_TRUE(first->hasFocus());
    EXPECT_FALSE(second->isEmphasized()) << "hover does not highlight beside a focused row";
    EXPECT_TRUE(first->isEmphasized());

    // The Quick Look panel's walk: the focus moves, the newly focused row previews.
    std::vector<std::string> previews;
    first->focusMoveHandler = [second](StashItemView&, int) { second->setFocus(); };
    second->quickLookHandler = [&previews](const StashItem& item, StashItemView&) {
        previews.push_back(item.title);
    };
    EXPECT_TRUE(first->moveFocusAndPreview(1));
    EXPECT_EQ(previews, (std::vector<std::string>{"Second"}));
    second->focusMoveHandler = [](StashItemView&, int) {};
    EXPECT_FALSE(second->moveFocusAndPreview(1)) << "the focus did not move";
    EXPECT_FALSE(second->moveFocusAndPreview(0));
}

TEST_F(StashItemViewTest, TheFocusedRowKeepsItsHighlightWhileQuickLookIsActive) {
    QWidget list;
    auto* layout = new QVBoxLayout(&list);
    auto* first = new StashItemView(sourcedItem("First"));
    auto* second = new StashItemView(sourcedItem("Second"));
    layout->addWidget(first);
    layout->addWidget(second);
    layOut(list, {300, 90});
    QApplication::setActiveWindow(&list);
    first->requestFocus();

    // The preview window takes the keyboard; the panel's own focus stays on the row.
    QWidget preview;
    layOut(preview, {200, 200});
    QApplication::setActiveWindow(&preview);
    ASSERT_FALSE(first->hasFocus());
    EXPECT_TRUE(first->isEmphasized());
    second->setHovered(true);
    EXPECT_FALSE(second->isEmphasized()) << "the row Quick Look walks keeps the highlight";
    // Up/Down from Quick Look: the next row shows the focus at once.
    second->setFocus();
    EXPECT_TRUE(second->isEmphasized());
    EXPECT_FALSE(first->isEmphasized());
    render(list, "rows-behind-quick-look", Appearance::light);
}

TEST_F(StashItemViewTest, Pictures) {
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        QWidget list;
        list.setAutoFillBackground(false);
        auto* layout = new QVBoxLayout(&list);
        layout->setSpacing(6);
        layout->setContentsMargins(10, 10, 10, 10);
        auto* plain = new StashItemView(sourcedItem("Shopping list for the weekend"));
        auto* hovered = new StashItemView(sourcedItem("Hovered row"));
        auto* focused = new StashItemView(sourcedItem("Focused row"));
        auto unsourced = textItem("x", std::string(300, 'w'));
        unsourced.icon = StashIcon::symbol("doc");
        auto* cut = new StashItemView(unsourced);
        for (auto* row : {plain, hovered, focused, cut}) {
            row->setFixedHeight(38);
            layout->addWidget(row);
        }
        layOut(list, {400, 4 * 38 + 3 * 6 + 20});
        QApplication::setActiveWindow(&list);
        focused->requestFocus();
        hovered->setHovered(true);
        render(list, "rows", appearance);
        hovered->setHovered(false);
        focused->clearFocus();
        hovered->setHovered(true);
        render(list, "rows-hovered-unfocused", appearance);

        StashItemView compact(sourcedItem("Compact"));
        layOut(compact, {50, 38});
        render(compact, "row-compact", appearance);
    }
}

} // namespace
