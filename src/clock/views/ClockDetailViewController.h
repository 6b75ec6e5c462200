#pragma once

#include "clock/ClockDetailKeyMap.h"
#include "clock/ClockDetailSnapshot.h"
#include "clock/views/ClockDetailView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/WorkItem.h"
#include "platform/desktop/CalendarStore.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// An alert of the clock: a warning with its buttons, the first answering "Check Again".
struct ClockDetailAlert {
    std::string messageText;
    std::string informativeText;
    std::vector<std::string> buttons;
};

// The controller of the clock content of the detail panel: builds a fresh detail view for each
// presentation in its fixed root view, loads the selected day's snapshot from the calendar
// store (coalesced, stale answers dropped), follows the store's changes while shown and carries
// out what the view asks. Main thread.
class ClockDetailViewController final
    : public std::enable_shared_from_this<ClockDetailViewController> {
public:
    struct Services {
        std::function<std::unique_ptr<QAbstractButton>()> makeLockIndicatorButton;
        std::function<void()> beep;
        // Shows the alert (window-modal over `window`, else application-modal) and answers with
        // the index of the button chosen.
        std::function<void(const ClockDetailAlert&, QWidget* window,
                           std::function<void(std::size_t button)>)>
            presentAlert;
        // The hand-offs to Calendar, Reminders and Clock.
        std::function<void(const ClockDetailLaunchTarget&)> openLaunchTarget;
    };

    static constexpr double storeReloadDelay = 0.2;
    static constexpr double echoSuppression = 0.5;

    static std::shared_ptr<ClockDetailViewController> make(Services services);
    explicit ClockDetailViewController(Services services);
    ~ClockDetailViewController();

    QWidget& rootView();
    void beginPresentation();
    void endPresentation();

    ClockDetailView* detailView() const { return detailView_; }
    bool isPresented() const { return isPresented_; }
    platform::Date selectedDate() const { return selectedDate_; }
    ClockDetailTab retainedActiveTab() const { return retainedActiveTab_; }
    std::int64_t presentationGeneration() const { return presentationGeneration_; }
    bool isObservingStore() const { return eventStoreObserver_ != nullptr; }

    // The host's protocols, through the root view.
    QAbstractButton& lockToggleButton();
    void restoreKeyboardFocus();
    bool handleCancelOperation();

    // The view's requests.
    void selectDate(platform::Date date);
    void shiftWeek(int weeks);
    void performAction(ClockDetailSnapshot::PlanItem::Action action);
    void createItem(ClockDetailCreationKind kind, platform::Date date);
    void completeReminder(std::vector<std::string> identifiers);
    void deletePlanItem(ClockDetailPlanItemDeletionRequest request);

private:
    void host(ClockDetailView* view);
    ClockDetailView* makeDetailView();
    void scheduleReload(bool immediate);
    void cancelReloadWork();
    void runReload(std::int64_t generation, std::int64_t revision, platform::Date date);
    void applySnapshot(ClockDetailSnapshot snapshot);
    // One log line whenever what the panel lists changes.
    void logPlanIfChanged(const ClockDetailSnapshot& snapshot);
    void startObservingStore();
    bool isCurrent(std::int64_t generation) const;
    void finishedWrite();
    void showAlert(ClockDetailAlert alert, platform::CalendarEntityType type, bool accessDenied);
    void presentCreation(const ClockDetailCreationContext& context);
    void saveDraft(ClockDetailCreationDraft draft);

    Services services_;
    platform::Date selectedDate_;
    std::unique_ptr<QWidget> rootView_;
    QAbstractButton* fallbackLockToggleButton_ = nullptr;
    QPointer<ClockDetailView> detailView_;
    platform::ObserverToken eventStoreObserver_;
    platform::WorkItemPtr pendingReloadWorkItem_;
    bool isSnapshotLoading_ = false;
    platform::Date suppressStoreEchoUntil_{-1e12};
    bool isPresented_ = false;
    std::int64_t presentationGeneration_ = 0;
    std::int64_t snapshotRevision_ = 0;
    ClockDetailTab retainedActiveTab_ = ClockDetailTab::today;
    // What the log last said the panel lists.
    std::string loggedPlan_;
};

} // namespace tarvello
