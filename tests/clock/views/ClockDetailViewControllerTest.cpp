#include "clock/views/ClockDetailViewController.h"
#include "clock/views/ClockDetailCreateItemOverlayView.h"
#include "clock/views/ClockDetailTabControl.h"
#include "clock/views/ClockDetailView.h"
#include "platform/core/TestScheduler.h"
#include "platform/desktop/CalendarStore.h"
#include "platform/sim/SimulatedCalendarStore.h"

#include "ClockViewsTesting.h"

#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <string>
#include <vector>

namespace tarvello::testing {
namespace {

using platform::CalendarEntityType;
using platform::Date;
namespace Status = platform::CalendarAuthorizationStatus;

// A desktop calendar service that stopped answering, and answers again once it is read: until
// then the store refuses access, as the desktop's store does.
class ServiceAnsweringOnceRead final : public platform::CalendarStore {
public:
    std::atomic<int> reads = 0;

    std::int64_t authorizationStatus(CalendarEntityType) override {
        return answering_ ? Status::fullAccess : Status::denied;
    }
    void requestFullAccess(CalendarEntityType, AccessCompletion completion) override {
        completion(answering_, std::nullopt);
    }
    std::vector<platform::StoreCalendar> calendars(CalendarEntityType) override {
        ++reads;
        answering_ = true;
        return {};
    }
    std::optional<platform::StoreCalendar> defaultCalendar(CalendarEntityType) override {
        return std::nullopt;
    }
    std::optional<platform::StoreCalendar> calendarWithIdentifier(const std::string&) override {
        return std::nullopt;
    }
    std::optional<platform::CalendarStoreError> saveEvent(platform::CalendarEvent&) override {
        return std::nullopt;
    }
    std::optional<platform::CalendarStoreError> saveReminder(platform::CalendarReminder&) override {
        return std::nullopt;
    }
    std::optional<platform::CalendarStoreError>
    removeEvent(const platform::CalendarEvent&) override {
        return std::nullopt;
    }
    std::optional<platform::CalendarStoreError>
    removeReminder(const platform::CalendarReminder&) override {
        return std::nullopt;
    }
    std::optional<platform::CalendarItem> calendarItemWithIdentifier(const std::string&) override {
        return std::nullopt;
    }
    std::optional<platform::CalendarEvent> eventWithIdentifier(const std::string&) override {
        return std::nullopt;
    }
    std::vector<platform::CalendarEvent> events(Date, Date) override { return {}; }
    void fetchIncompleteReminders(RemindersCompletion completion) override {
        completion(std::vector<platform::CalendarReminder>{});
    }

private:
    std::atomic<bool> answering_ = false;
};

// The controller outside demo mode over a simulated calendar store with one calendar and one
// reminder list, both allowed; alerts are written down.
class ClockDetailViewControllerTest : public ClockViewsTest {
protected:
    ClockDetailViewControllerTest() {
        env.process().setArguments({"tarvello"});
        sim->addCalendar({CalendarEntityType::event, {"work", "Work", true}, true});
        sim->addCalendar({CalendarEntityType::reminder, {"errands", "Errands", true}, true});
        sim->setAuthorizationStatus(CalendarEntityType::event, Status::fullAccess);
        sim->setAuthorizationStatus(CalendarEntityType::reminder, Status::fullAccess);
    }
    ~ClockDetailViewControllerTest() override {
        controller->endPresentation();
        settle();
    }

    ClockDetailViewController::Services services() {
        ClockDetailViewController::Services made;
        made.presentAlert = [this](const ClockDetailAlert& alert, QWidget*,
                                   std::function<void(std::size_t)> answer) {
            alerts.push_back(alert);
            answer(0);
        };
        return made;
    }

    void settle() { env.scheduler().runUntilIdle(); }
    int loads() const { return sim->reminderFetchCount(); }
    std::string firstRowTitle() const {
        const auto& items = controller->detailView()->snapshot().planItems;
        return items.empty() ? "" : items.front().title;
    }

    std::shared_ptr<platform::SimulatedCalendarStore> sim =
        platform::SimulatedCalendarStore::make();
    platform::ScopedCalendarStore installed{sim};
    std::vector<ClockDetailAlert> alerts;
    std::shared_ptr<ClockDetailViewController> controller =
        ClockDetailViewController::make(services());
};

TEST_F(ClockDetailViewControllerTest, PresentationsLoadTheSelectedDayAndDropStaleAnswers) {
    controller->endPresentation();
    EXPECT_EQ(controller->presentationGeneration(), 0) << "never presented: nothing to end";

    controller->beginPresentation();
    auto* view = controller->detailView();
    controller->beginPresentation();
    EXPECT_EQ(controller->detailView(), view) << "a second begin builds no second view";
    EXPECT_EQ(controller->presentationGeneration(), 1);
    EXPECT_EQ(firstRowTitle(), "Loading your day");
    settle();
    EXPECT_NE(firstRowTitle(), "Loading your day");

    // Closed while the load is on its way: the answer is dropped, the next view loads anew.
    controller->selectDate(dayAfter(controller->selectedDate(), 1));
    env.scheduler().runOneTurn();
    controller->endPresentation();
    settle();
    EXPECT_EQ(controller->detailView(), nullptr);
    controller->beginPresentation();
    EXPECT_EQ(firstRowTitle(), "Loading your day");
    settle();

    // Of two quick day changes only the second is loaded and shown.
    auto before = loads();
    auto second = dayAfter(controller->selectedDate(), 2);
    controller->selectDate(dayAfter(controller->selectedDate(), 1));
    controller->selectDate(second);
    settle();
    EXPECT_EQ(loads(), before + 1);
    EXPECT_EQ(controller->detailView()->snapshot().referenceDate, second);
    EXPECT_EQ(controller->detailView()->selectedDate(), second);

    controller->selectDate(second);
    EXPECT_EQ(env.scheduler().pendingMainTaskCount(), 0u) << "the same day does not reload";

    // The Month tab outlives the presentation; the view does not.
    controller->detailView()->chooseTab(ClockDetailTab::month);
    controller->endPresentation();
    controller->beginPresentation();
    EXPECT_EQ(controller->detailView()->activeTab(), ClockDetailTab::month);
}

TEST_F(ClockDetailViewControllerTest, StoreChangesReloadOnceAfterABurstButNotForOwnWrites) {
    auto day = controller->selectedDate();
    platform::CalendarEvent standup;
    standup.title = "Standup";
    standup.startDate = day.addingSeconds(9 * 3600);
    standup.endDate = day.addingSeconds(10 * 3600);
    standup.calendar = sim->calendarWithIdentifier("work");
    auto event = sim->addEvent(standup);
    controller->beginPresentation();
    EXPECT_TRUE(controller->isObservingStore());
    settle();

    // The store's echo of the delete comes within 0.5 s: only the delete's own reload runs.
    auto before = loads();
    controller->deletePlanItem(
        {ClockDetailPlanItemDeletionKind::event, {*event.calendarItemIdentifier}, event.startDate});
    settle();
    env.scheduler().advance(0.3);
    settle();
    EXPECT_TRUE(sim->storedEvents().empty());
    EXPECT_EQ(loads(), before + 1);
    EXPECT_TRUE(alerts.empty());

    // Later, five outside changes 0.05 s apart load once, 0.2 s after the last.
    env.scheduler().advance(1);
    before = loads();
    for (int change = 0; change < 5; ++change) {
        sim->postChangeNotification();
        settle();
        env.scheduler().advance(0.05);
    }
    env.scheduler().advance(0.14);
    settle();
    EXPECT_EQ(loads(), before);
    env.scheduler().advance(0.02);
    settle();
    EXPECT_EQ(loads(), before + 1);
}

TEST_F(ClockDetailViewControllerTest, FailedWritesShowTheirAlerts) {
    controller->beginPresentation();
    settle();
    sim->setAuthorizationStatus(CalendarEntityType::event, Status::denied);
    controller->deletePlanItem({ClockDetailPlanItemDeletionKind::event, {"gone"}, std::nullopt});
    controller->deletePlanItem({ClockDetailPlanItemDeletionKind::reminder, {"gone"}, std::nullopt});
    controller->completeReminder({"gone"});
    controller->createItem(ClockDetailCreationKind::event, controller->selectedDate());
    settle();
    sim->setAuthorizationStatus(CalendarEntityType::reminder, Status::denied);
    controller->createItem(ClockDetailCreationKind::task, controller->selectedDate());
    settle();

    std::vector<std::string> shown;
    for (const auto& alert : alerts) {
        std::string buttons;
        for (const auto& button : alert.buttons) {
            buttons += " [" + button + "]";
        }
        shown.push_back(alert.messageText + buttons);
        EXPECT_FALSE(alert.informativeText.empty()) << alert.messageText;
    }
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Couldn't Delete Event [Check Again] [OK]",
                         "Couldn't Delete Reminder [OK]",
                         "Couldn't Complete Reminder [OK]",
                         "Couldn't Create Event [Check Again] [OK]",
                         "Couldn't Create Reminder [Check Again] [OK]",
                     }));
    EXPECT_FALSE(controller->detailView()->createItemOverlayPresenter().isShown());
}

// Access refused here is the calendar service not answering, which no settings application
// changes: the row asks the service again, and once it answers the day shows.
TEST_F(ClockDetailViewControllerTest, CheckAgainAsksASilentCalendarServiceAgain) {
    auto service = std::make_shared<ServiceAnsweringOnceRead>();
    platform::ScopedCalendarStore silent{service};
    controller->beginPresentation();
    settle();
    auto notices = [&] {
        std::vector<std::string> rows;
        for (const auto& item : controller->detailView()->snapshot().planItems) {
            if (item.kind == ClockDetailSnapshot::PlanItem::Kind::info) {
                rows.push_back(item.title + " [" + item.timeText + "]");
            }
        }
        return rows;
    };
    EXPECT_EQ(notices(), (std::vector<std::string>{"Calendar access needed [Check Again]",
                                                   "Reminders access needed [Check Again]"}));
    EXPECT_EQ(service->reads, 0);
    layOut(controller->rootView(), controller->rootView().sizeHint());
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useAppearance(appearance);
        render(controller->rootView(), "calendar-service-silent", appearance);
    }

    controller->performAction(ClockDetailSnapshot::PlanItem::Action::checkCalendarsAgain);
    settle();
    EXPECT_GE(service->reads, 1);
    EXPECT_TRUE(notices().empty());
}

// The alert of a write the silent service refused asks it again too.
TEST_F(ClockDetailViewControllerTest, AnAlertsCheckAgainAsksASilentCalendarServiceAgain) {
    auto service = std::make_shared<ServiceAnsweringOnceRead>();
    platform::ScopedCalendarStore silent{service};
    controller->beginPresentation();
    settle();
    controller->completeReminder({"gone"});
    settle();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].informativeText, "The desktop's calendar service does not answer.");
    EXPECT_GE(service->reads, 1) << "Check Again, chosen, reads the service";
}

TEST_F(ClockDetailViewControllerTest, TheSheetsDraftIsSavedAndAFailureAfterClosingIsStillTold) {
    controller->beginPresentation();
    settle();
    auto& presenter = controller->detailView()->createItemOverlayPresenter();
    controller->createItem(ClockDetailCreationKind::event, controller->selectedDate());
    settle();
    ASSERT_TRUE(presenter.isShown());
    presenter.overlayView()->formView().titleField().setText("Standup");
    presenter.overlayView()->createButton().click();
    settle();
    ASSERT_EQ(sim->storedEvents().size(), 1u);
    EXPECT_EQ(sim->storedEvents()[0].title, "Standup");
    ASSERT_TRUE(sim->storedEvents()[0].calendar);
    EXPECT_EQ(sim->storedEvents()[0].calendar->calendarIdentifier, "work");

    // The store answers after the panel closed: the lost item is logged and alerted.
    controller->createItem(ClockDetailCreationKind::event, controller->selectedDate());
    settle();
    sim->setWriteError(platform::CalendarStoreError{"test", 28, "The disk is full."});
    presenter.overlayView()->createButton().click();
    controller->endPresentation();
    settle();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].messageText, "Couldn't Create Event");
    EXPECT_TRUE(env.log().contains("write failed after the panel closed"));
}

TEST_F(ClockDetailViewControllerTest, AnAnswerAfterThePanelClosedIsDropped) {
    controller->beginPresentation();
    settle();
    sim->setAuthorizationStatus(CalendarEntityType::event, Status::denied);
    controller->deletePlanItem({ClockDetailPlanItemDeletionKind::event, {"gone"}, std::nullopt});
    controller->endPresentation();
    settle();
    EXPECT_TRUE(alerts.empty());
}

TEST_F(ClockDetailViewControllerTest, DemoModeAsksNothingWritesNothingAndObservesNothing) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    sim->setAuthorizationStatus(CalendarEntityType::event, Status::notDetermined);
    sim->setAuthorizationStatus(CalendarEntityType::reminder, Status::notDetermined);
    controller->beginPresentation();
    EXPECT_FALSE(controller->isObservingStore());
    EXPECT_EQ(firstRowTitle(), "Product walkthrough") << "the demo day at once";
    using Action = ClockDetailSnapshot::PlanItem::Action;
    controller->performAction(Action::requestCalendarsAccess);
    controller->performAction(Action::requestRemindersAccess);
    controller->createItem(ClockDetailCreationKind::event, controller->selectedDate());
    settle();
    auto& presenter = controller->detailView()->createItemOverlayPresenter();
    ASSERT_TRUE(presenter.isShown()) << "the demo sheet opens without asking the store";
    presenter.overlayView()->createButton().click();
    controller->completeReminder({"demo"});
    controller->deletePlanItem({ClockDetailPlanItemDeletionKind::event, {"demo"}, std::nullopt});
    settle();
    EXPECT_EQ(sim->accessRequestCount(CalendarEntityType::event), 0);
    EXPECT_EQ(sim->accessRequestCount(CalendarEntityType::reminder), 0);
    EXPECT_TRUE(sim->storedEvents().empty());
    EXPECT_TRUE(alerts.empty());
}

} // namespace
} // namespace tarvello::testing
