#pragma once

#include "clock/ClockDetailCreateItemFormRules.h"
#include "clock/ClockDetailCreation.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;

namespace tarvello {

// The rows of the create-item sheet: title, calendar or list, timing, dates and repetition for
// one context. Keeps an event's end after its start and an undated reminder from repeating;
// Tab and Shift-Tab walk the controls that can take input now. Main thread.
class ClockDetailCreateItemFormView final : public QWidget {
public:
    static constexpr int width = 352;
    static constexpr int eventHeight = 220;
    static constexpr int reminderHeight = 184;

    explicit ClockDetailCreateItemFormView(ClockDetailCreationContext context,
                                           QWidget* parent = nullptr);

    ClockDetailCreationDraft makeDraft() const;
    // The controls in Tab order for the form's state now.
    std::vector<QWidget*> focusableControls() const;
    // Moves the keyboard focus from `from` to the next (or previous) control; false when
    // `from` is none of them.
    bool focusNeighbour(QWidget* from, bool backwards);

    QLineEdit& titleField() const { return *titleField_; }
    QComboBox& calendarPopup() const { return *calendarPopup_; }
    QComboBox& timingPopup() const { return *timingPopup_; }
    QComboBox& recurrencePopup() const { return *recurrencePopup_; }
    QDateTimeEdit& startPicker() const { return *startPicker_; }
    QDateTimeEdit& endPicker() const { return *endPicker_; }
    QLabel& noDueDateLabel() const { return *noDueDateLabel_; }

    platform::Date startDate() const;
    platform::Date endDate() const;
    void setStartDate(platform::Date date);
    void setEndDate(platform::Date date);
    ClockDetailCreationTiming timing() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void applyTimingState();
    void startChanged();
    void timingChanged();

    platform::GregorianCalendar calendar_;
    ClockDetailCreationContext context_;
    QLineEdit* titleField_ = nullptr;
    QComboBox* calendarPopup_ = nullptr;
    QComboBox* timingPopup_ = nullptr;
    QDateTimeEdit* startPicker_ = nullptr;
    QDateTimeEdit* endPicker_ = nullptr;
    QWidget* taskDueValueContainer_ = nullptr;
    QLabel* noDueDateLabel_ = nullptr;
    QComboBox* recurrencePopup_ = nullptr;
    bool isAdjusting_ = false;
};

} // namespace tarvello
