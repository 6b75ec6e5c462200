#include "clock/views/ClockDetailCreateItemFormView.h"

#include "platform/text/CurrentLocale.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarvello {

namespace {

using platform::Date;
using Kind = ClockDetailCreationKind;
using Timing = ClockDetailCreationTiming;

constexpr int rowHeight = 28;
constexpr int labelWidth = 70;
constexpr int labelGap = 10;

QTimeZone currentZone() {
    QTimeZone zone(QByteArray::fromStdString(platform::currentTimeZoneIdentifier()));
    return zone.isValid() ? zone : QTimeZone::utc();
}

// The pickers show wall-clock time of the program's zone, which the toolkit's own local zone
// need not be: they hold it as UTC fields.
QDateTime toQt(Date date) {
    auto wall = QDateTime::fromMSecsSinceEpoch(std::llround(date.unixTime() * 1000), currentZone());
    return QDateTime(wall.date(), wall.time(), QTimeZone::utc());
}

Date fromQt(const QDateTime& time) {
    QDateTime wall(time.date(), time.time(), currentZone());
    return Date::fromUnixTime(static_cast<double>(wall.toMSecsSinceEpoch()) / 1000);
}

QComboBox* makePopup(const std::vector<ClockDetailFormChoice>& choices, QWidget* parent) {
    auto* popup = new QComboBox(parent);
    for (const auto& choice : choices) {
        popup->addItem(QString::fromStdString(choice.title),
                       QString::fromStdString(choice.rawValue));
    }
    return popup;
}

std::optional<std::string> selectedRawValue(const QComboBox& popup) {
    auto data = popup.currentData();
    if (popup.currentIndex() < 0 || !data.canConvert<QString>()) {
        return std::nullopt;
    }
    return data.toString().toStdString();
}

} // namespace

ClockDetailCreateItemFormView::ClockDetailCreateItemFormView(ClockDetailCreationContext context,
                                                             QWidget* parent)
    : QWidget(parent), calendar_(platform::GregorianCalendar::current()),
      context_(std::move(context)) {
    setFixedSize(width, context_.kind == Kind::event ? eventHeight : reminderHeight);
    // The controls follow the panel's appearance, not the desktop's.
    setPalette(platform::paletteFor(platform::widgetAppearance(*this)));
    build();
}

void ClockDetailCreateItemFormView::build() {
    bool isEvent = context_.kind == Kind::event;
    titleField_ = new QLineEdit(this);
    titleField_->setPlaceholderText(isEvent ? "New Event" : "New Reminder");

    calendarPopup_ = makePopup(clockDetailCalendarChoices(context_.calendarOptions), this);
    if (auto index = clockDetailDefaultCalendarIndex(context_.calendarOptions)) {
        calendarPopup_->setCurrentIndex(static_cast<int>(*index));
    }
    timingPopup_ = makePopup(clockDetailTimingChoices(context_.kind), this);
    timingPopup_->setCurrentIndex(0);

    auto makePicker = [this](Date date) {
        auto* picker = new QDateTimeEdit(this);
        picker->setTimeSpec(Qt::UTC);
        picker->setDateTime(toQt(date));
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this, picker] {
            if (picker == startPicker_) {
                startChanged();
            }
        });
        return picker;
    };
    startPicker_ = makePicker(context_.startDate);
    endPicker_ = makePicker(clockDetailInitialEndDate(context_));
    endPicker_->setVisible(isEvent);

    recurrencePopup_ = makePopup(clockDetailRecurrenceChoices(), this);
    recurrencePopup_->setCurrentIndex(0);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(2, 2, 2, 2);
    stack->setSpacing(8);
    auto row = [&](const char* title, QWidget* control) {
        auto* line = new QWidget(this);
        line->setFixedHeight(rowHeight);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(labelGap);
        auto* label = new QLabel(title, line);
        label->setFixedWidth(labelWidth);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The small system font size.
        label->setFont(platform::qFont(platform::systemFont(11, platform::FontWeight::medium)));
        label->setForegroundRole(QPalette::PlaceholderText);
        control->setParent(line);
        control->setMinimumHeight(24);
        layout->addWidget(label);
        layout->addWidget(control, 1);
        stack->addWidget(line);
    };
    row("Title", titleField_);
    row(isEvent ? "Calendar" : "List", calendarPopup_);
    row("Timing", timingPopup_);
    if (isEvent) {
        row("Starts", startPicker_);
        row("Ends", endPicker_);
    } else {
        taskDueValueContainer_ = new QWidget(this);
        auto* due = new QHBoxLayout(taskDueValueContainer_);
        due->setContentsMargins(0, 0, 0, 0);
        startPicker_->setParent(taskDueValueContainer_);
        due->addWidget(startPicker_, 1);
        noDueDateLabel_ = new QLabel("No due date", taskDueValueContainer_);
        noDueDateLabel_->setForegroundRole(QPalette::PlaceholderText);
        noDueDateLabel_->hide();
        due->addWidget(noDueDateLabel_, 1);
        row("Due", taskDueValueContainer_);
    }
    row("Repeat", recurrencePopup_);
    stack->addStretch(1);

    connect(timingPopup_, &QComboBox::currentIndexChanged, this, [this] { timingChanged(); });
    for (auto* control :
         std::initializer_list<QWidget*>{titleField_, calendarPopup_, timingPopup_, startPicker_,
                                         endPicker_, recurrencePopup_}) {
        control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(this);
    }
    applyTimingState();
}

Timing ClockDetailCreateItemFormView::timing() const {
    auto raw = selectedRawValue(*timingPopup_);
    auto timing = raw ? clockDetailCreationTimingFromRawValue(*raw) : std::nullopt;
    return timing.value_or(Timing::timed);
}

Date ClockDetailCreateItemFormView::startDate() const {
    return fromQt(startPicker_->dateTime());
}

Date ClockDetailCreateItemFormView::endDate() const {
    return fromQt(endPicker_->dateTime());
}

void ClockDetailCreateItemFormView::setStartDate(Date date) {
    startPicker_->setDateTime(toQt(date));
}

void ClockDetailCreateItemFormView::setEndDate(Date date) {
    endPicker_->setDateTime(toQt(date));
}

void ClockDetailCreateItemFormView::applyTimingState() {
    auto locale = QLocale(QString::fromStdString(platform::currentLocaleIdentifier()));
    auto format = locale.dateFormat(QLocale::ShortFormat);
    if (timing() == Timing::timed) {
        format += " " + locale.timeFormat(QLocale::ShortFormat);
    }
    // A new format may round the shown value: keep the instants.
    auto start = startDate();
    auto end = endDate();
    for (auto* picker : {startPicker_, endPicker_}) {
        picker->setDisplayFormat(format);
    }
    isAdjusting_ = true;
    setStartDate(start);
    setEndDate(end);
    isAdjusting_ = false;

    bool undated = isUndatedClockDetailReminder(context_.kind, timing());
    if (noDueDateLabel_) {
        startPicker_->setVisible(!undated);
        noDueDateLabel_->setVisible(undated);
    }
    if (undated) {
        recurrencePopup_->setCurrentIndex(0);
        recurrencePopup_->setToolTip("A reminder needs a due date before it can repeat.");
    } else {
        recurrencePopup_->setToolTip({});
    }
    recurrencePopup_->setEnabled(!undated);
}

void ClockDetailCreateItemFormView::startChanged() {
    if (isAdjusting_) {
        return;
    }
    auto end =
        clockDetailEndAfterStartChange(context_.kind, timing(), startDate(), endDate(), calendar_);
    if (end != endDate()) {
        setEndDate(end);
    }
}

void ClockDetailCreateItemFormView::timingChanged() {
    applyTimingState();
    auto end =
        clockDetailEndAfterTimingChange(context_.kind, timing(), startDate(), endDate(), calendar_);
    if (end != endDate()) {
        setEndDate(end);
    }
}

ClockDetailCreationDraft ClockDetailCreateItemFormView::makeDraft() const {
    return makeClockDetailCreationDraft(context_, {titleField_->text().toStdString(), startDate(),
                                                   endDate(), selectedRawValue(*calendarPopup_),
                                                   selectedRawValue(*timingPopup_),
                                                   selectedRawValue(*recurrencePopup_)});
}

std::vector<QWidget*> ClockDetailCreateItemFormView::focusableControls() const {
    std::vector<QWidget*> controls;
    for (auto control :
         clockDetailFormFocusOrder(context_.kind, timing(), recurrencePopup_->isEnabled())) {
        switch (control) {
        case ClockDetailFormControl::title:
            controls.push_back(titleField_);
            break;
        case ClockDetailFormControl::calendar:
            controls.push_back(calendarPopup_);
            break;
        case ClockDetailFormControl::timing:
            controls.push_back(timingPopup_);
            break;
        case ClockDetailFormControl::start:
            controls.push_back(startPicker_);
            break;
        case ClockDetailFormControl::end:
            controls.push_back(endPicker_);
            break;
        case ClockDetailFormControl::recurrence:
            controls.push_back(recurrencePopup_);
            break;
        }
    }
    return controls;
}

bool ClockDetailCreateItemFormView::focusNeighbour(QWidget* from, bool backwards) {
    auto controls = focusableControls();
    auto place = std::find(controls.begin(), controls.end(), from);
    if (place == controls.end()) {
        return false;
    }
    auto index = static_cast<std::size_t>(place - controls.begin());
    auto count = controls.size();
    auto next = backwards ? (index + count - 1) % count : (index + 1) % count;
    controls[next]->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

bool ClockDetailCreateItemFormView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    bool isTab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    auto commandKeys = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!isTab || (key->modifiers() & commandKeys)) {
        return QWidget::eventFilter(watched, event);
    }
    bool backwards = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
    return focusNeighbour(qobject_cast<QWidget*>(watched), backwards) ||
           QWidget::eventFilter(watched, event);
}

} // namespace tarvello
