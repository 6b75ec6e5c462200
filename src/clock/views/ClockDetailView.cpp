#include "clock/views/ClockDetailView.h"
#include "platform/desktop/KeyNames.h"

#include "clock/ClockDetailCalendarCells.h"
#include "clock/ClockDetailDayMoves.h"
#include "clock/ClockDetailPalette.h"
#include "clock/views/ClockDetailActionButton.h"
#include "clock/views/ClockDetailCreateItemOverlayView.h"
#include "clock/views/ClockDetailHeroCardView.h"
#include "clock/views/ClockDetailMonthCalendarView.h"
#include "clock/views/ClockDetailPlanCardView.h"
#include "clock/views/ClockDetailTabControl.h"
#include "clock/views/ClockDetailViewFactories.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/MenuPresenter.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QKeyEvent>
#include <QPainter>

#include <any>

namespace tarvello {

namespace {

using Kind = ClockDetailKeyCommand::Kind;
using platform::Date;
using platform::MenuItem;
using platform::MenuModel;
namespace Palette = ClockDetailPalette;
namespace Flag = platform::ModifierFlag;

// The layout, in the view's points.
constexpr int contentLeft = 12;
constexpr int contentTop = 16;
constexpr int contentRight = ClockDetailView::width - 12;
constexpr int contentBottom = ClockDetailView::height - 14;
constexpr int headerHeight = 28;
constexpr int headerButtonSize = 28;
constexpr int headerButtonGap = 8;
constexpr int pageTop = contentTop + headerHeight + 10;
constexpr int cardInset = 4;
constexpr int heroHeight = 108;
constexpr int planGap = 8;

MenuItem titled(std::string title) {
    MenuItem item;
    item.title = std::move(title);
    return item;
}

std::optional<std::string> textOf(const std::any& object) {
    if (const auto* text = std::any_cast<std::string>(&object)) {
        return *text;
    }
    return std::nullopt;
}

} // namespace

ClockDetailView::ClockDetailView(ClockDetailSnapshot snapshot, ClockDetailTab activeTab,
                                 Handlers handlers,
                                 std::unique_ptr<QAbstractButton> lockToggleButton, QWidget* parent)
    : QWidget(parent), calendar_(platform::GregorianCalendar::current()),
      snapshot_(std::move(snapshot)), selectedDate_(calendar_.startOfDay(snapshot_.referenceDate)),
      activeTab_(activeTab), calendarSourceFilter_(ClockDetailCalendarSourceFilter::load()),
      handlers_(std::move(handlers)), lockToggleButton_(lockToggleButton.release()) {
    setFixedSize(width, height);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    chrome_ =
        DetailPanelChrome::resolved(Palette::chromeStroke(), platform::widgetAppearance(*this));
    installSubviews();
    refreshCalendarFilterButton();
    refreshPages();
}

ClockDetailView::~ClockDetailView() = default;

void ClockDetailView::installSubviews() {
    tabControl_ = new ClockDetailTabControl(
        [this](ClockDetailTab tab) {
            if (tab != activeTab_) {
                activeTab_ = tab;
                updateVisiblePage();
                createItemOverlayPresenter().restoreKeyboardFocus();
            }
        },
        this);
    tabControl_->move(contentLeft + 6, contentTop);

    lockToggleButton_->setParent(this);
    auto lockSize = lockToggleButton_->sizeHint().expandedTo(QSize(22, 22));
    lockToggleButton_->setGeometry(contentRight - 6 - lockSize.width(),
                                   contentTop + (headerHeight - lockSize.height()) / 2,
                                   lockSize.width(), lockSize.height());
    auto headerButton = [&](const char* symbol, double pointSize, auto press) {
        auto* button = makeClockDetailIconButton(symbol, press);
        button->setParent(this);
        button->setSymbolName(symbol, pointSize);
        button->setLook(Palette::sectionBackground(), Palette::controlBorder(),
                        Palette::secondaryText(), 10);
        return button;
    };
    calendarFilterButton_ = headerButton("calendar", 12, [this](ClockDetailActionButton& button) {
        platform::MenuPresenter::current().popUp(makeCalendarFilterMenu(), button,
                                                 QPointF(0, button.height() + 3));
    });
    calendarFilterButton_->setGeometry(lockToggleButton_->x() - headerButtonGap - headerButtonSize,
                                       contentTop, headerButtonSize, headerButtonSize);
    createButton_ = headerButton("plus", 13, [this](ClockDetailActionButton& button) {
        platform::MenuPresenter::current().popUp(makeCreateMenu(), button,
                                                 QPointF(0, button.height() + 3));
    });
    createButton_->setGeometry(calendarFilterButton_->x() - headerButtonGap - headerButtonSize,
                               contentTop, headerButtonSize, headerButtonSize);
    createButton_->setToolTip(
        QString::fromStdString(platform::keyText("Create Calendar event (⌘N) or reminder (⌘⇧N)")));

    QRect page(contentLeft, pageTop, contentRight - contentLeft, contentBottom - pageTop);
    todayPageContainer_ = new QWidget(this);
    todayPageContainer_->setGeometry(page);
    auto cardWidth = page.width() - 2 * cardInset;

    QPointer<ClockDetailView> view = this;
    monthCalendarView_ =
        new ClockDetailMonthCalendarView(calendar_, snapshot_, selectedDate_,
                                         {[view](const ClockDetailLaunchTarget& target) {
                                              if (view && view->handlers_.openApp) {
                                                  view->handlers_.openApp(target);
                                              }
                                          },
                                          [view](Date date) {
                                              if (view) {
                                                  view->selectDay(date);
                                              }
                                          },
                                          [view](Date date) {
                                              if (view) {
                                                  view->showDay(date);
                                              }
                                          },
                                          [view](int months) {
                                              if (view) {
                                                  view->shiftMonth(months);
                                              }
                                          }},
                                         this);
    monthCalendarView_->setGeometry(page.adjusted(cardInset, 0, -cardInset, 0));

    heroCardView_ = new ClockDetailHeroCardView(calendar_, snapshot_, selectedDate_,
                                                {[view](const ClockDetailLaunchTarget& target) {
                                                     if (view && view->handlers_.openApp) {
                                                         view->handlers_.openApp(target);
                                                     }
                                                 },
                                                 [view](Date date) {
                                                     if (view) {
                                                         view->selectDay(date);
                                                     }
                                                 },
                                                 [view](int weeks) {
                                                     if (view && view->handlers_.shiftWeek) {
                                                         view->handlers_.shiftWeek(weeks);
                                                     }
                                                 }},
                                                todayPageContainer_);
    heroCardView_->setGeometry(cardInset, 0, cardWidth, heroHeight);

    planCardView_ =
        new ClockDetailPlanCardView(calendar_, snapshot_, selectedDate_,
                                    {[view](ClockDetailSnapshot::PlanItem::Action action) {
                                         if (view && view->handlers_.action) {
                                             view->handlers_.action(action);
                                         }
                                     },
                                     [view](const ClockDetailLaunchTarget& target) {
                                         if (view && view->handlers_.openApp) {
                                             view->handlers_.openApp(target);
                                         }
                                     },
                                     [view](const std::vector<std::string>& identifiers) {
                                         if (view && view->handlers_.completeReminder) {
                                             view->handlers_.completeReminder(identifiers);
                                         }
                                     },
                                     [view](const ClockDetailPlanItemDeletionRequest& request) {
                                         if (view && view->handlers_.deletePlanItem) {
                                             view->handlers_.deletePlanItem(request);
                                         }
                                     }},
                                    todayPageContainer_);
    planCardView_->setGeometry(cardInset, heroHeight + planGap, cardWidth,
                               page.height() - heroHeight - planGap);
    updateVisiblePage();
}

void ClockDetailView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    chrome_.paint(painter, QRectF(rect()));
}

void ClockDetailView::setSnapshot(ClockDetailSnapshot snapshot) {
    snapshot_ = std::move(snapshot);
    auto day = calendar_.startOfDay(snapshot_.referenceDate);
    if (pendingMonthSlide_ && day == selectedDate_) {
        monthCalendarView_->setPendingNavigationDirection(pendingMonthSlide_);
        pendingMonthSlide_.reset();
    }
    selectedDate_ = day;
}

void ClockDetailView::refreshCalendarFilterButton() {
    bool enabled = !snapshot_.calendarSources.empty();
    calendarFilterButton_->setEnabled(enabled);
    calendarFilterButton_->setToolTip(
        enabled ? "Filter Calendar and Reminders lists"
                : "Calendar filters become available after Calendar or Reminders data loads");
}

void ClockDetailView::refreshPages() {
    auto filtered = calendarSourceFilter_.apply(snapshot_);
    heroCardView_->setSnapshot(filtered);
    heroCardView_->setSelectedDate(selectedDate_);
    heroCardView_->updateAppearance();
    heroCardView_->rebuildContent();
    planCardView_->update(filtered, selectedDate_);
    monthCalendarView_->setSnapshot(filtered);
    monthCalendarView_->setSelectedDate(selectedDate_);
    applyClockDetailCardAppearance(*monthCalendarView_);
    monthCalendarView_->rebuildContent();
}

void ClockDetailView::refreshAppearance() {
    chrome_ =
        DetailPanelChrome::resolved(Palette::chromeStroke(), platform::widgetAppearance(*this));
    heroCardView_->setPendingNavigationDirection(std::nullopt);
    heroCardView_->updateAppearance();
    heroCardView_->rebuildContent();
    applyClockDetailCardAppearance(*planCardView_);
    planCardView_->rebuildContent();
    monthCalendarView_->setPendingNavigationDirection(std::nullopt);
    applyClockDetailCardAppearance(*monthCalendarView_);
    monthCalendarView_->rebuildContent();
    tabControl_->update();
    createButton_->update();
    calendarFilterButton_->update();
    if (auto* overlay = createItemOverlayPresenter().overlayView()) {
        overlay->applyAppearanceColors();
    }
    update();
}

void ClockDetailView::changeEvent(QEvent* event) {
    // A new palette is how a window's appearance reaches its views.
    if (event->type() == QEvent::PaletteChange && heroCardView_) {
        refreshAppearance();
    }
    QWidget::changeEvent(event);
}

void ClockDetailView::revealCalendarSource(const std::string& sourceID) {
    filterChanged(calendarSourceFilter_.revealSource(sourceID, snapshot_.calendarSources));
}

void ClockDetailView::filterChanged(bool changed) {
    if (changed) {
        refreshCalendarFilterButton();
        refreshPages();
    }
}

ClockDetailCreateItemOverlayPresenter& ClockDetailView::createItemOverlayPresenter() {
    if (!createItemOverlayPresenter_) {
        createItemOverlayPresenter_ =
            std::make_unique<ClockDetailCreateItemOverlayPresenter>(*this);
    }
    return *createItemOverlayPresenter_;
}

void ClockDetailView::updateVisiblePage() {
    todayPageContainer_->setVisible(activeTab_ == ClockDetailTab::today);
    monthCalendarView_->setVisible(activeTab_ == ClockDetailTab::month);
    tabControl_->setSelectedTab(activeTab_);
}

void ClockDetailView::chooseTab(ClockDetailTab tab) {
    if (tab != activeTab_) {
        activeTab_ = tab;
        updateVisiblePage();
    } else {
        tabControl_->setSelectedTab(activeTab_);
    }
    createItemOverlayPresenter().restoreKeyboardFocus();
}

void ClockDetailView::setSelectedDay(Date day, bool report) {
    selectedDate_ = day;
    pendingMonthSlide_.reset();
    if (report && handlers_.selectedDate) {
        handlers_.selectedDate(selectedDate_);
    }
    refreshPages();
}

void ClockDetailView::selectDay(Date date) {
    setSelectedDay(calendar_.startOfDay(date), true);
}

void ClockDetailView::showDay(Date date) {
    selectDay(date);
    if (activeTab_ == ClockDetailTab::month) {
        chooseTab(ClockDetailTab::today);
    } else {
        tabControl_->setSelectedTab(ClockDetailTab::today);
    }
}

void ClockDetailView::moveSelectedDay(int days) {
    if (auto moved = clockDetailDayMovedByDays(selectedDate_, days, calendar_)) {
        setSelectedDay(*moved, true);
    }
}

void ClockDetailView::shiftWeek(int weeks) {
    setSelectedDay(clockDetailDayShiftedByWeeks(selectedDate_, weeks, calendar_), true);
}

void ClockDetailView::shiftMonth(int months) {
    // The grid draws the snapshot's weeks, which still are the old month's: the month view's
    // slide waits for the new month's snapshot.
    auto direction = monthCalendarView_->pendingNavigationDirection();
    monthCalendarView_->setPendingNavigationDirection(std::nullopt);
    setSelectedDay(clockDetailDayShiftedByMonths(selectedDate_, months, calendar_), true);
    pendingMonthSlide_ = direction;
}

void ClockDetailView::showToday() {
    setSelectedDay(calendar_.startOfDay(clockDetailCurrentDate()), true);
    createItemOverlayPresenter().restoreKeyboardFocus();
}

void ClockDetailView::beepUnless(bool done) {
    if (!done && handlers_.beep) {
        handlers_.beep();
    }
}

bool ClockDetailView::perform(const ClockDetailKeyCommand& command) {
    switch (command.kind) {
    case Kind::createEvent:
    case Kind::createReminder:
        if (handlers_.createItem) {
            handlers_.createItem(command.kind == Kind::createEvent ? ClockDetailCreationKind::event
                                                                   : ClockDetailCreationKind::task,
                                 selectedDate_);
        }
        return true;
    case Kind::showToday:
        showToday();
        return true;
    case Kind::shiftMonth:
        shiftMonth(command.value);
        return true;
    case Kind::shiftWeek:
        shiftWeek(command.value);
        return true;
    case Kind::moveSelectedDay:
        moveSelectedDay(command.value);
        return true;
    case Kind::openSelectedDayInCalendar:
        if (handlers_.openApp) {
            handlers_.openApp({ClockDetailLaunchTarget::CalendarDate{selectedDate_}});
        }
        return true;
    case Kind::openSelectedItem:
        beepUnless(planCardView_->openSelectedItem());
        return true;
    case Kind::deleteSelectedItem:
        beepUnless(planCardView_->deleteSelectedItem());
        return true;
    case Kind::completeSelectedReminder:
        beepUnless(planCardView_->completeSelectedReminder());
        return true;
    case Kind::moveSelection:
        return planCardView_->moveSelection(command.value);
    case Kind::chooseTab:
        chooseTab(static_cast<ClockDetailTab>(command.value));
        return true;
    case Kind::showDayTab:
        chooseTab(ClockDetailTab::today);
        return true;
    }
    return false;
}

bool ClockDetailView::handleKeyEquivalent(const ClockDetailKey& key) {
    if (createItemOverlayPresenter().isShown()) {
        return false;
    }
    auto command = clockDetailKeyEquivalentCommand(key, activeTab_);
    return command && perform(*command);
}

bool ClockDetailView::handleKeyDown(const ClockDetailKey& key) {
    if (createItemOverlayPresenter().isShown()) {
        return false;
    }
    auto command = clockDetailKeyDownCommand(key, activeTab_);
    return command && perform(*command);
}

void ClockDetailView::keyPressEvent(QKeyEvent* event) {
    auto input = platform::keyInputFromQt(*event);
    ClockDetailKey key{input.keyCode, input.modifierFlags, input.charactersIgnoringModifiers};
    if (event->key() == Qt::Key_Escape && createItemOverlayPresenter().isShown()) {
        createItemOverlayPresenter().dismiss(true);
        return;
    }
    if (handleKeyEquivalent(key) || handleKeyDown(key)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

std::shared_ptr<MenuModel> ClockDetailView::makeCreateMenu() {
    auto menu = std::make_shared<MenuModel>();
    menu->title = "Create";
    QPointer<ClockDetailView> view = this;
    auto action = [view](const MenuItem& item) {
        auto kind = textOf(item.representedObject);
        if (!view || !kind || !view->handlers_.createItem) {
            return;
        }
        if (*kind == "event" || *kind == "task") {
            view->handlers_.createItem(*kind == "event" ? ClockDetailCreationKind::event
                                                        : ClockDetailCreationKind::task,
                                       view->selectedDate_);
        }
    };
    auto event = titled("New Event");
    event.action = action;
    event.keyEquivalent = "n";
    event.representedObject = std::string("event");
    auto reminder = titled("New Reminder");
    reminder.action = action;
    reminder.keyEquivalent = "n";
    reminder.keyEquivalentModifierMask = Flag::command | Flag::shift;
    reminder.representedObject = std::string("task");
    menu->items = {event, reminder};
    return menu;
}

std::shared_ptr<MenuModel> ClockDetailView::makeCalendarFilterMenu() {
    auto menu = std::make_shared<MenuModel>();
    menu->title = "Calendars";
    const auto& sources = snapshot_.calendarSources;
    if (sources.empty()) {
        auto none = titled("No calendars loaded");
        none.isEnabled = false;
        menu->items.push_back(none);
        return menu;
    }
    QPointer<ClockDetailView> view = this;
    auto heading = titled("Show Calendars");
    heading.isEnabled = false;
    menu->items.push_back(heading);
    for (std::size_t index = 0; index < sources.size(); ++index) {
        const auto& source = sources[index];
        if (index > 0 && sources[index - 1].kind != source.kind) {
            menu->items.push_back(MenuItem::separator());
        }
        bool isReminders = source.kind == ClockDetailSnapshot::CalendarSource::Kind::reminders;
        auto item = titled(source.title + (isReminders ? " Reminders" : ""));
        item.action = [view](const MenuItem& chosen) {
            auto id = textOf(chosen.representedObject);
            if (view && id) {
                view->filterChanged(
                    view->calendarSourceFilter_.toggleSource(*id, view->snapshot_.calendarSources));
            }
        };
        item.representedObject = source.id;
        item.state = calendarSourceFilter_.isSourceShown(source.id) ? platform::MenuItemState::on
                                                                    : platform::MenuItemState::off;
        menu->items.push_back(item);
    }
    menu->items.push_back(MenuItem::separator());
    auto showAll = titled("Show All");
    showAll.action = [view](const MenuItem&) {
        if (view) {
            view->filterChanged(
                view->calendarSourceFilter_.showAllSources(view->snapshot_.calendarSources));
        }
    };
    showAll.isEnabled = calendarSourceFilter_.isShowAllEnabled(sources);
    auto hideAll = titled("Hide All");
    hideAll.action = [view](const MenuItem&) {
        if (view) {
            view->filterChanged(
                view->calendarSourceFilter_.hideAllSources(view->snapshot_.calendarSources));
        }
    };
    hideAll.isEnabled = calendarSourceFilter_.isHideAllEnabled(sources);
    menu->items.push_back(showAll);
    menu->items.push_back(hideAll);
    return menu;
}

} // namespace tarvello
