#include "clock/views/ClockDetailCreateItemFormView.h"

#include "platform/text/ISO8601.h"

#include "ClockViewsTesting.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace tarvello::testing {
namespace {

using platform::Date;
using Kind = ClockDetailCreationKind;

class ClockDetailCreateItemFormViewTest : public ClockViewsTest {
protected:
    static Date utc(const char* text) { return *platform::dateFromISO8601(text); }

    std::unique_ptr<ClockDetailCreateItemFormView> makeForm(Kind kind, bool withCalendars = true) {
        ClockDetailCreationContext context{
            kind, utc("2026-04-21T10:00:00Z"), utc("2026-04-21T11:00:00Z"), {}};
        if (withCalendars) {
            context.calendarOptions = {{"p", "event:p", "Personal", false},
                                       {"w", "event:w", "Product", true}};
        }
        auto form = std::make_unique<ClockDetailCreateItemFormView>(context);
        layOut(*form, form->size());
        return form;
    }
    static bool tab(QWidget& widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, modifiers);
        return QApplication::sendEvent(&widget, &press) && press.isAccepted();
    }
};

TEST_F(ClockDetailCreateItemFormViewTest, AnEventsEndKeepsAfterItsStart) {
    auto form = makeForm(Kind::event);
    EXPECT_EQ(form->size(), QSize(352, 220));
    EXPECT_EQ(form->calendarPopup().currentText().toStdString(), "Product (Default)");
    form->setStartDate(utc("2026-04-21T10:40:00Z"));
    EXPECT_EQ(form->endDate(), utc("2026-04-21T11:00:00Z"));
    form->setStartDate(utc("2026-04-21T10:50:00Z"));
    EXPECT_EQ(form->endDate(), utc("2026-04-21T11:50:00Z"));
    form->titleField().setText("Standup");
    auto draft = form->makeDraft();
    EXPECT_EQ(draft.title, "Standup");
    EXPECT_EQ(draft.calendarIdentifier, "w");
    EXPECT_EQ(draft.startDate, utc("2026-04-21T10:50:00Z"));
    EXPECT_EQ(draft.endDate, utc("2026-04-21T11:50:00Z"));
}

TEST_F(ClockDetailCreateItemFormViewTest, AnUndatedReminderCannotRepeat) {
    auto form = makeForm(Kind::task);
    EXPECT_EQ(form->size(), QSize(352, 184));
    form->recurrencePopup().setCurrentIndex(2);
    form->timingPopup().setCurrentIndex(2); // "No Date"
    EXPECT_TRUE(form->startPicker().isHidden());
    EXPECT_FALSE(form->noDueDateLabel().isHidden());
    EXPECT_EQ(form->recurrencePopup().currentText().toStdString(), "Never");
    EXPECT_FALSE(form->recurrencePopup().isEnabled());
    EXPECT_EQ(form->recurrencePopup().toolTip().toStdString(),
              "A reminder needs a due date before it can repeat.");
    // Tab from the timing popup skips the hidden picker and the disabled Repeat.
    EXPECT_EQ(form->focusableControls().back(), &form->timingPopup());

    form->timingPopup().setCurrentIndex(1); // "Date Only"
    EXPECT_TRUE(form->recurrencePopup().isEnabled());
    EXPECT_EQ(form->recurrencePopup().currentText().toStdString(), "Never");
    EXPECT_FALSE(form->startPicker().isHidden());
    EXPECT_FALSE(form->startPicker().displayFormat().contains('h', Qt::CaseInsensitive));
    EXPECT_EQ(form->focusableControls().back(), &form->recurrencePopup());
}

TEST_F(ClockDetailCreateItemFormViewTest, TabWalksTheControlsAndLeavesOptionTabAlone) {
    auto form = makeForm(Kind::event);
    form->titleField().setFocus();
    EXPECT_TRUE(tab(form->titleField()));
    EXPECT_EQ(form->focusWidget(), &form->calendarPopup());
    EXPECT_TRUE(tab(form->calendarPopup(), Qt::ShiftModifier));
    EXPECT_EQ(form->focusWidget(), &form->titleField());
    tab(form->titleField(), Qt::AltModifier);
    EXPECT_EQ(form->focusWidget(), &form->titleField()) << "Option-Tab is the field's own";
}

TEST_F(ClockDetailCreateItemFormViewTest, NoCalendarsGiveAnEmptyPopupAndNoIdentifier) {
    auto form = makeForm(Kind::event, false);
    EXPECT_EQ(form->calendarPopup().count(), 0);
    EXPECT_EQ(form->makeDraft().calendarIdentifier, std::nullopt);
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useAppearance(appearance);
        auto withCalendars = makeForm(Kind::event);
        render(*withCalendars, "create-form-event", appearance);
    }
}

} // namespace
} // namespace tarvello::testing
