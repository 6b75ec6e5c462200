#include "platform/ui/MenuModel.h"
#include "platform/ui/QtMenuPresenter.h"
#include "platform/ui/RecordingMenuPresenter.h"

#include "platform/ui/OffscreenApplication.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvello::platform;
namespace M = ModifierFlag;

namespace {

class MenuPresenterTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    MenuItem item(std::string title) {
        MenuItem result;
        result.title = std::move(title);
        result.action = [this](const MenuItem& chosen) {
            events.push_back("chose " + chosen.title);
        };
        return result;
    }

    // "Settings" menu: a checked header, a submenu, a disabled item, a separator, a plain item.
    std::shared_ptr<MenuModel> makeMenu() {
        auto screenshots = std::make_shared<MenuModel>();
        screenshots->title = "Menu";
        auto copy = item("Copy Window Screenshot");
        copy.image = *SymbolImage::named("doc.on.clipboard");
        copy.toolTip = "Copy a PNG screenshot of this window to the clipboard.";
        copy.keyEquivalent = "c";
        copy.keyEquivalentModifierMask = M::command | M::shift;
        screenshots->items = {copy};

        auto menu = std::make_shared<MenuModel>();
        menu->title = "Settings";
        auto header = item("Settings");
        header.state = MenuItemState::on;
        header.representedObject = 42u;
        header.image = *SymbolImage::named("macwindow");
        MenuItem parent;
        parent.title = "Menu";
        parent.submenu = screenshots;
        auto minimize = item("Minimize Window");
        minimize.isEnabled = false;
        menu->items = {header, parent, MenuItem::separator(), minimize, item("Close Window")};
        menu->willOpen = [this] { events.push_back("will open"); };
        menu->didClose = [this] { events.push_back("did close"); };
        return menu;
    }

    std::vector<std::string> events;
};

TEST_F(MenuPresenterTest, QtMenusCarryEveryItemProperty) {
    auto model = makeMenu();
    auto menu = QtMenuPresenter::makeMenu(*model, nullptr);
    EXPECT_EQ(menu->title(), "Settings");
    EXPECT_TRUE(menu->toolTipsVisible());
    auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);

    EXPECT_EQ(actions[0]->text(), "Settings");
    EXPECT_TRUE(actions[0]->isCheckable());
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_FALSE(actions[0]->icon().isNull());
    EXPECT_TRUE(actions[0]->shortcut().isEmpty());

    ASSERT_NE(actions[1]->menu(), nullptr);
    EXPECT_EQ(actions[1]->menu()->title(), "Menu");
    auto copy = actions[1]->menu()->actions().value(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    EXPECT_EQ(copy->toolTip(), "Copy a PNG screenshot of this window to the clipboard.");

    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_FALSE(actions[3]->isEnabled());
    EXPECT_TRUE(actions[4]->isEnabled());
    EXPECT_FALSE(actions[4]->isCheckable());
    EXPECT_TRUE(actions[4]->icon().isNull());

    // Triggering hands the item, with what it stands for, to its action.
    std::optional<unsigned> represented;
    model->items[0].action = [&](const MenuItem& chosen) {
        represented = std::any_cast<unsigned>(chosen.representedObject);
    };
    auto rebuilt = QtMenuPresenter::makeMenu(*model, nullptr);
    rebuilt->actions()[0]->trigger();
    EXPECT_EQ(represented, 42u);
    copy->trigger();
    EXPECT_EQ(events, std::vector<std::string>{"chose Copy Window Screenshot"});

    // No title marks a mnemonic: an ampersand is shown as one.
    model->items[4].title = "Birthdays & Tom&Jerry";
    model->items[1].submenu->title = "R&D";
    auto literal = QtMenuPresenter::makeMenu(*model, nullptr);
    EXPECT_TRUE(QKeySequence::mnemonic(literal->actions()[4]->text()).isEmpty());
    EXPECT_EQ(literal->actions()[4]->iconText(), "Birthdays & Tom&Jerry");
    EXPECT_TRUE(QKeySequence::mnemonic(literal->actions()[1]->menu()->title()).isEmpty());

    QtMenuPresenter presenter;
    auto size = presenter.size(*model);
    EXPECT_GT(size.width(), 100);
    EXPECT_GT(size.height(), 4 * 16);
}

TEST_F(MenuPresenterTest, QtMenuPopsUpAtThePointAndClosesBeforeTheChosenAction) {
    QWidget view;
    view.setGeometry(100, 200, 300, 42);
    view.show();
    QtMenuPresenter presenter;
    presenter.popUp(makeMenu(), view, QPointF(20.6, 10));
    QPointer<QMenu> menu = presenter.openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), view.mapToGlobal(QPoint(21, 10)));
    EXPECT_EQ(events, std::vector<std::string>{"will open"});

    // Keys reach the open menu: down to the first item, Return chooses it.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(menu, &down);
    QKeyEvent choose(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &choose);
    EXPECT_EQ(events, (std::vector<std::string>{"will open", "did close", "chose Settings"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(menu, nullptr);
    EXPECT_EQ(presenter.openMenu(), nullptr);
}

TEST_F(MenuPresenterTest, ANewQtMenuClosesTheOpenOne) {
    QWidget view;
    view.show();
    QtMenuPresenter presenter;
    presenter.popUp(makeMenu(), view, QPointF());
    QPointer<QMenu> first = presenter.openMenu();
    presenter.popUp(makeMenu(), view, QPointF(5, 5));
    EXPECT_FALSE(first && first->isVisible());
    EXPECT_NE(presenter.openMenu(), first);
    EXPECT_EQ(events, (std::vector<std::string>{"will open", "did close", "will open"}));
    presenter.openMenu()->hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MenuPresenterTest, RecordingPresenterKeepsTheMenuOpenUntilTheTestChooses) {
    ScopedRecordingMenuPresenter recorder;
    EXPECT_EQ(&MenuPresenter::current(), &*recorder);
    recorder->menuSize = QSizeF(260, 120);
    EXPECT_EQ(MenuPresenter::current().size(MenuModel{}), QSizeF(260, 120));

    QWidget view;
    auto menu = makeMenu();
    MenuPresenter::current().popUp(menu, view, QPointF(3, 4));
    ASSERT_NE(recorder->open(), nullptr);
    EXPECT_EQ(recorder->open()->menu, menu);
    EXPECT_EQ(recorder->open()->view, &view);
    EXPECT_EQ(recorder->open()->point, QPointF(3, 4));
    EXPECT_EQ(events, std::vector<std::string>{"will open"});

    // Disabled items, submenu parents, separators and unknown titles cannot be chosen.
    EXPECT_FALSE(recorder->choose({"Minimize Window"}));
    EXPECT_FALSE(recorder->choose({"Menu"}));
    EXPECT_FALSE(recorder->choose({"Nothing"}));
    EXPECT_FALSE(recorder->choose({}));
    EXPECT_NE(recorder->open(), nullptr);

    EXPECT_TRUE(recorder->choose({"Menu", "Copy Window Screenshot"}));
    EXPECT_EQ(recorder->open(), nullptr);
    EXPECT_EQ(events,
              (std::vector<std::string>{"will open", "did close", "chose Copy Window Screenshot"}));
    EXPECT_FALSE(recorder->choose({"Close Window"}));

    // A second menu closes the first; a dismissal closes without a choice.
    events.clear();
    MenuPresenter::current().popUp(menu, view, QPointF());
    MenuPresenter::current().popUp(menu, view, QPointF(1, 1));
    recorder->dismiss();
    recorder->dismiss();
    EXPECT_EQ(events,
              (std::vector<std::string>{"will open", "did close", "will open", "did close"}));
    EXPECT_EQ(recorder->presentations().size(), 3u);
}

TEST_F(MenuPresenterTest, TheScopedRecorderPutsTheProgramsPresenterBack) {
    auto* before = &MenuPresenter::current();
    {
        ScopedRecordingMenuPresenter recorder;
        EXPECT_NE(&MenuPresenter::current(), before);
    }
    EXPECT_EQ(&MenuPresenter::current(), before);
    EXPECT_NE(dynamic_cast<QtMenuPresenter*>(&MenuPresenter::current()), nullptr);
}

} // namespace
