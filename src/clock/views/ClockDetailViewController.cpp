#include "clock/views/ClockDetailViewController.h"

#include "clock/ClockDemoFixtures.h"
#include "clock/ClockDetailCalendarCells.h"
#include "clock/ClockDetailDayMoves.h"
#include "clock/ClockDetailLoadingSnapshot.h"
#include "clock/ClockDetailLog.h"
#include "clock/ClockDetailSystemStore.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/desktop/CalendarStore.h"
#include "runtime/LaunchSwitches.h"

#include <QToolButton>

#include <algorithm>
#include <variant>

namespace tarvello {

namespace {

using platform::CalendarEntityType;
using platform::Date;
using Action = ClockDetailSnapshot::PlanItem::Action;

Date now() {
    return platform::Clock::current().now();
}

platform::GregorianCalendar calendar() {
    return platform::GregorianCalendar::current();
}

} // namespace

std::shared_ptr<ClockDetailViewController> ClockDetailViewController::make(Services services) {
    return std::make_shared<ClockDetailViewController>(std::move(services));
}

ClockDetailViewController::ClockDetailViewController(Services services)
    : services_(std::move(services)),
      selectedDate_(calendar().startOfDay(clockDetailCurrentDate())) {}

ClockDetailViewController::~ClockDetailViewController() {
    cancelReloadWork();
    eventStoreObserver_.reset();
}

QWidget& ClockDetailViewController::rootView() {
    if (!rootView_) {
        rootView_ = std::make_unique<QWidget>();
        rootView_->setFixedSize(ClockDetailView::width, ClockDetailView::height);
        rootView_->setAttribute(Qt::WA_TranslucentBackground);
        if (services_.makeLockIndicatorButton) {
            fallbackLockToggleButton_ = services_.makeLockIndicatorButton().release();
            fallbackLockToggleButton_->setParent(rootView_.get());
            fallbackLockToggleButton_->hide();
        }
    }
    return *rootView_;
}

QAbstractButton& ClockDetailViewController::lockToggleButton() {
    rootView();
    if (detailView_) {
        return detailView_->lockToggleButton();
    }
    return *fallbackLockToggleButton_;
}

void ClockDetailViewController::restoreKeyboardFocus() {
    if (detailView_) {
        detailView_->createItemOverlayPresenter().restoreKeyboardFocus();
    }
}

bool ClockDetailViewController::handleCancelOperation() {
    if (detailView_ && detailView_->createItemOverlayPresenter().isShown()) {
        detailView_->createItemOverlayPresenter().dismiss(true);
        return true;
    }
    return false;
}

void ClockDetailViewController::beginPresentation() {
    if (isPresented_) {
        if (detailView_) {
            detailView_->refreshAppearance();
        }
        scheduleReload(true);
        return;
    }
    isPresented_ = true;
    ++presentationGeneration_;
    rootView();
    auto* view = makeDetailView();
    detailView_ = view;
    host(view);
    startObservingStore();
    view->refreshAppearance();
    scheduleReload(true);
}

void ClockDetailViewController::endPresentation() {
    if (!isPresented_ && !detailView_ && !eventStoreObserver_) {
        return;
    }
    isPresented_ = false;
    ++presentationGeneration_;
    cancelReloadWork();
    eventStoreObserver_.reset();
    suppressStoreEchoUntil_ = Date{-1e12};
    if (detailView_) {
        retainedActiveTab_ = detailView_->activeTab();
        if (detailView_->createItemOverlayPresenter().isShown()) {
            detailView_->createItemOverlayPresenter().dismiss(false);
        }
    }
    host(nullptr);
    detailView_ = nullptr;
}

void ClockDetailViewController::host(ClockDetailView* view) {
    if (detailView_ && detailView_ != view) {
        // Later: the view may be inside one of its own handlers. It stays a child of the root
        // view meanwhile, so nothing is left behind when no event loop runs again.
        detailView_->hide();
        detailView_->deleteLater();
    }
    if (view) {
        view->setParent(rootView_.get());
        view->setGeometry(0, 0, ClockDetailView::width, ClockDetailView::height);
        view->show();
    }
    if (fallbackLockToggleButton_) {
        fallbackLockToggleButton_->setVisible(view == nullptr);
    }
}

ClockDetailView* ClockDetailViewController::makeDetailView() {
    std::weak_ptr<ClockDetailViewController> weak = weak_from_this();
    auto with = [weak](auto body) {
        return [weak, body](auto&&... arguments) {
            if (auto self = weak.lock()) {
                body(*self, arguments...);
            }
        };
    };
    ClockDetailView::Handlers handlers{
        with([](ClockDetailViewController& self, Action action) { self.performAction(action); }),
        with([](ClockDetailViewController& self, const ClockDetailLaunchTarget& target) {
            if (self.services_.openLaunchTarget) {
                self.services_.openLaunchTarget(target);
            }
        }),
        with([](ClockDetailViewController& self, const std::vector<std::string>& identifiers) {
            self.completeReminder(identifiers);
        }),
        with([](ClockDetailViewController& self, const ClockDetailPlanItemDeletionRequest& r) {
            self.deletePlanItem(r);
        }),
        with([](ClockDetailViewController& self, ClockDetailCreationKind kind, Date date) {
            self.createItem(kind, date);
        }),
        with([](ClockDetailViewController& self, Date date) { self.selectDate(date); }),
        with([](ClockDetailViewController& self, int weeks) { self.shiftWeek(weeks); }),
        services_.beep,
    };
    auto lock = services_.makeLockIndicatorButton ? services_.makeLockIndicatorButton()
                                                  : std::make_unique<QToolButton>();
    return new ClockDetailView(makeClockDetailFirstSnapshot(selectedDate_), retainedActiveTab_,
                               std::move(handlers), std::move(lock), rootView_.get());
}

void ClockDetailViewController::cancelReloadWork() {
    if (pendingReloadWorkItem_) {
        pendingReloadWorkItem_->cancel();
        pendingReloadWorkItem_.reset();
    }
    isSnapshotLoading_ = false;
    ++snapshotRevision_;
}

void ClockDetailViewController::scheduleReload(bool immediate) {
    if (!isPresented_) {
        return;
    }
    cancelReloadWork();
    std::weak_ptr<ClockDetailViewController> weak = weak_from_this();
    auto generation = presentationGeneration_;
    auto revision = snapshotRevision_;
    auto date = selectedDate_;
    pendingReloadWorkItem_ = platform::WorkItem::make([weak, generation, revision, date] {
        if (auto self = weak.lock()) {
            self->runReload(generation, revision, date);
        }
    });
    if (immediate) {
        platform::MainQueue::async(pendingReloadWorkItem_);
    } else {
        platform::MainQueue::asyncAfter(storeReloadDelay, pendingReloadWorkItem_);
    }
}

void ClockDetailViewController::runReload(std::int64_t generation, std::int64_t revision,
                                          Date date) {
    if (!isCurrent(generation) || revision != snapshotRevision_) {
        return;
    }
    pendingReloadWorkItem_.reset();
    isSnapshotLoading_ = true;
    std::weak_ptr<ClockDetailViewController> weak = weak_from_this();
    ClockDetailSystemStore::shared().loadSnapshot(
        date, now(), [weak, generation, revision](ClockDetailSnapshot snapshot) {
            auto self = weak.lock();
            if (!self || !self->isCurrent(generation) || revision != self->snapshotRevision_) {
                return;
            }
            self->isSnapshotLoading_ = false;
            self->applySnapshot(std::move(snapshot));
        });
}

void ClockDetailViewController::logPlanIfChanged(const ClockDetailSnapshot& snapshot) {
    using Kind = ClockDetailSnapshot::PlanItem::Kind;
    auto count = [&](Kind kind) {
        return std::to_string(std::count_if(snapshot.planItems.begin(), snapshot.planItems.end(),
                                            [&](const auto& item) { return item.kind == kind; }));
    };
    // Counts only: titles stay out of the log.
    auto plan = "plan shown: events " + count(Kind::event) + ", reminders " + count(Kind::task) +
                ", notices " + count(Kind::info);
    if (plan != loggedPlan_) {
        loggedPlan_ = plan;
        logClockDetail(plan);
    }
}

void ClockDetailViewController::applySnapshot(ClockDetailSnapshot snapshot) {
    if (!detailView_) {
        return;
    }
    logPlanIfChanged(snapshot);
    auto sources = snapshot.calendarSources;
    detailView_->setSnapshot(std::move(snapshot));
    detailView_->calendarSourceFilter().retainOnly(sources);
    detailView_->refreshCalendarFilterButton();
    detailView_->refreshPages();
}

bool ClockDetailViewController::isCurrent(std::int64_t generation) const {
    return isPresented_ && generation == presentationGeneration_;
}

void ClockDetailViewController::startObservingStore() {
    if (isDemoModeEnabled() || !isPresented_ || eventStoreObserver_) {
        return;
    }
    std::weak_ptr<ClockDetailViewController> weak = weak_from_this();
    auto generation = presentationGeneration_;
    eventStoreObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::CalendarStore::changedNotification, nullptr, platform::DispatchQueue::main(),
        [weak, generation](const platform::Notification&) {
            auto self = weak.lock();
            if (!self || !self->isCurrent(generation) || now() < self->suppressStoreEchoUntil_) {
                return;
            }
            self->scheduleReload(false);
        });
}

void ClockDetailViewController::selectDate(Date date) {
    auto day = calendar().startOfDay(date);
    if (day == selectedDate_) {
        return;
    }
    selectedDate_ = day;
    scheduleReload(true);
}

void ClockDetailViewController::shiftWeek(int weeks) {
    selectedDate_ = clockDetailDayShiftedByWeeks(selectedDate_, weeks, calendar());
    scheduleReload(true);
}

void ClockDetailViewController::finishedWrite() {
    suppressStoreEchoUntil_ = now().addingSeconds(echoSuppression);
    scheduleReload(true);
}

void ClockDetailViewController::performAction(Action action) {
    if (!isPresented_) {
        return;
    }
    if (isDemoModeEnabled()) {
        scheduleReload(true);
        return;
    }
    std::weak_ptr<ClockDetailViewController> weak = weak_from_this();
    auto generation = presentationGeneration_;
    auto reload = [weak, generation](std::int64_t) {
        if (auto self = weak.lock(); self && self->isCurrent(generation)) {
            self->scheduleReload(true);
        }
    };
    auto& store = ClockDetailSystemStore::shared();
    switch (action) {
    case Action::requestCalendarsAccess:
        store.requestEventsAccessIfNeeded(reload);
        return;
    case Action::requestRemindersAccess:
        store.requestRemindersAccessIfNeeded(reload);
        return;
    case Action::checkCalendarsAgain:
        store.checkAccessAgain(platform::CalendarEntityType::event, reload);
        return;
    case Action::checkRemindersAgain:
        store.checkAccessAgain(platform::CalendarEntityType::reminder, reload);
        return;
    }
}

void ClockDetailViewController::createItem(ClockDetailCreationKind kind, Date date) {
    if (!isPresented_) {
        return;
    }
    if (isDemoModeEnabled()) {
        presentCreation(makeDemoCreationContext(kind, date));
        return;
    }
    std::weak_ptr<ClockDetailViewController> weak = weak_from_this();
    auto generation = presentationGeneration_;
    ClockDetailSystemStore::shared().makeCreationContext(
        kind, date, now(), [weak, generation, kind](auto result) {
            auto self = weak.lock();
            if (!self || !self->isCurrent(generation)) {
                return;
            }
            if (auto* context = std::get_if<ClockDetailCreationContext>(&result)) {
                self->presentCreation(*context);
                return;
            }
            const auto& error = std::get<ClockDetailCreationError>(result);
            self->scheduleReload(true);
            bool reminder = kind == ClockDetailCreationKind::task;
            self->showAlert({reminder ? "Couldn't Create Reminder" : "Couldn't Create Event",
                             error.errorDescription(),
                             {}},
                            reminder ? CalendarEntityType::reminder : CalendarEntityType::event,
                            error.failure == ClockDetailCreationError::Case::accessDenied);
        });
}

void ClockDetailViewController::presentCreation(const ClockDetailCreationContext& context) {
    if (!isPresented_ || !detailView_) {
        return;
    }
    std::weak_ptr<ClockDetailViewController> weak = weak_from_this();
    detailView_->createItemOverlayPresenter().present(
        context, [weak](std::optional<ClockDetailCreationDraft> draft) {
            auto self = weak.lock();
            if (self && draft) {
                self->saveDraft(std::move(*draft));
            }
        });
}

void ClockDetailViewController::saveDraft(ClockDetailCreationDraft draft) {
    if (!isPresented_) {
        return;
    }
    if (isDemoModeEnabled()) {
        scheduleReload(true);
        if (detailView_) {
            detailView_->createItemOverlayPresenter().restoreKeyboardFocus();
        }
        return;
    }
    std::weak_ptr<ClockDetailViewController> weak = weak_from_this();
    auto generation = presentationGeneration_;
    auto kind = draft.kind;
    ClockDetailSystemStore::shared().createItem(std::move(draft), [weak, generation,
                                                                   kind](auto result) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (auto* error = std::get_if<ClockDetailCreationError>(&result)) {
            bool reminder = kind == ClockDetailCreationKind::task;
            ClockDetailAlert alert{reminder ? "Couldn't Create Reminder" : "Couldn't Create Event",
                                   error->errorDescription(),
                                   {}};
            if (!self->isCurrent(generation)) {
                // The panel closed: the item is lost, so the user must hear of it.
                logClockDetail("write failed after the panel closed: " + alert.messageText + ": " +
                               alert.informativeText);
                self->showAlert(alert,
                                reminder ? CalendarEntityType::reminder : CalendarEntityType::event,
                                error->failure == ClockDetailCreationError::Case::accessDenied);
                return;
            }
            self->scheduleReload(true);
            self->showAlert(alert,
                            reminder ? CalendarEntityType::reminder : CalendarEntityType::event,
                            error->failure == ClockDetailCreationError::Case::accessDenied);
            return;
        }
        if (!self->isCurrent(generation)) {
            return;
        }
        const auto& sourceID = std::get<std::optional<std::string>>(result);
        if (sourceID && self->detailView_) {
            self->detailView_->revealCalendarSource(*sourceID);
        }
        self->finishedWrite();
    });
}

void ClockDetailViewController::completeReminder(std::vector<std::string> identifiers) {
    if (!isPresented_) {
        return;
    }
    if (isDemoModeEnabled()) {
        scheduleReload(true);
        return;
    }
    std::weak_ptr<ClockDetailViewController> weak = weak_from_this();
    auto generation = presentationGeneration_;
    ClockDetailSystemStore::shared().completeReminder(
        std::move(identifiers),
        [weak, generation](std::optional<ClockDetailReminderOperationError> error) {
            auto self = weak.lock();
            if (!self || !self->isCurrent(generation)) {
                return;
            }
            if (!error) {
                self->finishedWrite();
                if (self->detailView_) {
                    self->detailView_->createItemOverlayPresenter().restoreKeyboardFocus();
                }
                return;
            }
            self->scheduleReload(true);
            self->showAlert({"Couldn't Complete Reminder", error->errorDescription(), {}},
                            CalendarEntityType::reminder,
                            error->failure ==
                                ClockDetailReminderOperationError::Case::accessDenied);
        });
}

void ClockDetailViewController::deletePlanItem(ClockDetailPlanItemDeletionRequest request) {
    if (!isPresented_) {
        return;
    }
    if (isDemoModeEnabled()) {
        scheduleReload(true);
        return;
    }
    std::weak_ptr<ClockDetailViewController> weak = weak_from_this();
    auto generation = presentationGeneration_;
    bool reminder = request.kind == ClockDetailPlanItemDeletionKind::reminder;
    ClockDetailSystemStore::shared().deletePlanItem(
        std::move(request),
        [weak, generation, reminder](std::optional<ClockDetailPlanItemDeletionError> error) {
            auto self = weak.lock();
            if (!self || !self->isCurrent(generation)) {
                return;
            }
            if (!error) {
                self->finishedWrite();
                return;
            }
            self->scheduleReload(true);
            self->showAlert({reminder ? "Couldn't Delete Reminder" : "Couldn't Delete Event",
                             error->errorDescription(),
                             {}},
                            reminder ? CalendarEntityType::reminder : CalendarEntityType::event,
                            error->failure == ClockDetailPlanItemDeletionError::Case::accessDenied);
        });
}

// Access refused here is the calendar service not answering: the alert can ask it again.
void ClockDetailViewController::showAlert(ClockDetailAlert alert, CalendarEntityType type,
                                          bool accessDenied) {
    alert.buttons = accessDenied ? std::vector<std::string>{"Check Again", "OK"}
                                 : std::vector<std::string>{"OK"};
    if (!services_.presentAlert) {
        return;
    }
    QWidget* window = detailView_ && detailView_->isVisible() ? detailView_->window() : nullptr;
    std::weak_ptr<ClockDetailViewController> weak = weak_from_this();
    auto generation = presentationGeneration_;
    services_.presentAlert(
        alert, window, [weak, type, accessDenied, generation](std::size_t button) {
            if (!accessDenied || button != 0) {
                return;
            }
            ClockDetailSystemStore::shared().checkAccessAgain(
                type, [weak, generation](std::int64_t) {
                    if (auto self = weak.lock(); self && self->isCurrent(generation)) {
                        self->scheduleReload(true);
                    }
                });
        });
}

} // namespace tarvello
