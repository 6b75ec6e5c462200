#include "clock/views/ClockDetailCreateItemOverlayPresenter.h"
#include "clock/views/ClockDetailCreateItemOverlayView.h"
#include "clock/views/ClockDetailView.h"
#include "foundation/views/InsetRoundedView.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/text/ISO8601.h"

#include "ClockViewsTesting.h"

#include <QComboBox>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>
#include <vector>

namespace tarvello::testing {
namespace {

using platform::Date;
using Kind = ClockDetailCreationKind;
using Draft = std::optional<ClockDetailCreationDraft>;

// A sheet over a demo detail view; each completion is written down with whether the sheet was
// still shown when it ran.
class ClockDetailCreateItemOverlayTest : public ClockViewsTest {
protected:
    ClockDetailCreateItemOverlayTest() { layOut(*host, host->size()); }
    ~ClockDetailCreateItemOverlayTest() override {
        env.scheduler().runUntilIdle();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static Date utc(const char* text) { return *platform::dateFromISO8601(text); }
    static ClockDetailCreationContext context(Kind kind) {
        return {kind,
                utc("2026-04-21T10:30:00Z"),
                kind == Kind::event ? std::optional(utc("2026-04-21T11:30:00Z")) : std::nullopt,
                {{"p", "event:p", "Personal", false}, {"w", "event:w", "Product", true}}};
    }
    ClockDetailCreateItemOverlayPresenter& presenter() {
        return host->createItemOverlayPresenter();
    }
    ClockDetailCreateItemOverlayView& present(Kind kind) {
        presenter().present(context(kind), [this](Draft draft) {
            drafts.push_back(draft);
            shownAtCompletion.push_back(presenter().isShown());
        });
        env.scheduler().runOneTurn();
        return *presenter().overlayView();
    }
    static bool key(QWidget& widget, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        return QApplication::sendEvent(&widget, &press) && press.isAccepted();
    }
    bool onlyCancelled() const { return drafts.size() == 1 && !drafts[0]; }
    QWidget* focus() const { return host->window()->focusWidget(); }

    std::unique_ptr<ClockDetailView> host = std::make_unique<ClockDetailView>(
        makeDemoCalendarSnapshot(demoDay()), ClockDetailTab::today, ClockDetailView::Handlers{},
        tarvello::testing::lockIndicatorStandIn());
    std::vector<Draft> drafts;
    std::vector<bool> shownAtCompletion;
};

TEST_F(ClockDetailCreateItemOverlayTest, ReturnCreatesTheUntouchedDraftAfterTheSheetIsGone) {
    auto& overlay = present(Kind::event);
    EXPECT_EQ(overlay.geometry(), host->rect());
    EXPECT_EQ(focus(), &overlay.formView().titleField()) << "the title takes the keyboard";
    EXPECT_EQ(overlay.titleLabel().text().toStdString(), "New Event");
    EXPECT_EQ(overlay.subtitleLabel().text().toStdString(),
              "Create a Calendar event for the selected day.");

    EXPECT_TRUE(key(overlay.formView().titleField(), Qt::Key_Return));
    ASSERT_EQ(drafts.size(), 1u);
    ASSERT_TRUE(drafts[0]);
    EXPECT_EQ(drafts[0]->title, "");
    EXPECT_EQ(drafts[0]->startDate, utc("2026-04-21T10:30:00Z"));
    EXPECT_EQ(drafts[0]->endDate, utc("2026-04-21T11:30:00Z"));
    EXPECT_EQ(drafts[0]->calendarIdentifier, "w");
    EXPECT_EQ(shownAtCompletion, std::vector<bool>{false});
    EXPECT_FALSE(presenter().isShown());
}

TEST_F(ClockDetailCreateItemOverlayTest, CancelHandsBackNothingAndTheKeyboardToTheView) {
    for (bool byEscape : {false, true}) {
        drafts.clear();
        auto& overlay = present(Kind::task);
        if (byEscape) {
            EXPECT_TRUE(key(overlay.formView().timingPopup(), Qt::Key_Escape));
        } else {
            overlay.cancelButton().click();
        }
        EXPECT_TRUE(onlyCancelled());
        env.scheduler().runOneTurn();
        EXPECT_EQ(focus(), host.get()) << (byEscape ? "Escape" : "Cancel");
    }
}

TEST_F(ClockDetailCreateItemOverlayTest, FocusReturnsAgainAt40And120MsUntilASheetShows) {
    auto* other = new QLineEdit(host.get());
    other->show();
    auto takeFocus = [&] {
        other->setFocus();
        ASSERT_EQ(focus(), other);
    };
    present(Kind::event);
    presenter().dismiss(true);
    env.scheduler().advance(0.001);
    EXPECT_EQ(focus(), host.get());
    takeFocus();
    env.scheduler().advance(0.04);
    EXPECT_EQ(focus(), host.get()) << "taken back at 0.04 s";
    takeFocus();
    env.scheduler().advance(0.08);
    EXPECT_EQ(focus(), host.get()) << "and at 0.12 s";
    takeFocus();
    env.scheduler().advance(1);
    EXPECT_EQ(focus(), other) << "no tries after 0.12 s";

    // A new sheet (or a plain dismissal) makes pending tries stale.
    presenter().dismiss(false);
    present(Kind::event);
    presenter().dismiss(true);
    env.scheduler().advance(0.001);
    present(Kind::task);
    env.scheduler().advance(1);
    EXPECT_EQ(focus(), &presenter().overlayView()->formView().titleField());
    EXPECT_TRUE(drafts.empty()) << "dismissal runs no completion";
}

TEST_F(ClockDetailCreateItemOverlayTest, ASecondSheetReplacesTheFirstWhoseCompletionNeverRuns) {
    auto& first = present(Kind::event);
    QPointer<ClockDetailCreateItemOverlayView> firstView = &first;
    auto& second = present(Kind::task);
    first.handleCreate();
    EXPECT_TRUE(drafts.empty());
    EXPECT_EQ(presenter().overlayView(), &second);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstView.isNull());
    second.createButton().click();
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0]->kind, Kind::task);
    EXPECT_EQ(drafts[0]->endDate, std::nullopt);
}

TEST_F(ClockDetailCreateItemOverlayTest, AGoneHostCompletesAtOnceWithNothing) {
    auto presenter = std::make_unique<ClockDetailCreateItemOverlayPresenter>(*host);
    host.reset();
    presenter->present(context(Kind::event), [this](Draft draft) { drafts.push_back(draft); });
    EXPECT_TRUE(onlyCancelled());
    EXPECT_FALSE(presenter->isShown());
}

TEST_F(ClockDetailCreateItemOverlayTest, TabGoesRoundTheSheetInItsWindowOnly) {
    auto& overlay = present(Kind::event);
    auto& form = overlay.formView();
    overlay.createButton().setFocus();
    EXPECT_TRUE(key(overlay.createButton(), Qt::Key_Tab));
    EXPECT_EQ(focus(), &form.titleField());
    EXPECT_TRUE(key(form.titleField(), Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(focus(), &overlay.createButton());
    EXPECT_TRUE(key(overlay.createButton(), Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(focus(), &overlay.cancelButton());
    // From the view underneath, Tab enters the sheet.
    host->setFocus();
    EXPECT_TRUE(key(*host, Qt::Key_Tab));
    EXPECT_EQ(focus(), &form.titleField());

    // An undated reminder skips the hidden picker and the disabled Repeat.
    auto& reminder = present(Kind::task);
    reminder.formView().timingPopup().setCurrentIndex(2);
    reminder.formView().timingPopup().setFocus();
    key(reminder.formView().timingPopup(), Qt::Key_Tab);
    EXPECT_EQ(focus(), &reminder.cancelButton());

    QWidget elsewhere;
    auto* field = new QLineEdit(&elsewhere);
    layOut(elsewhere, {100, 40});
    field->setFocus();
    key(*field, Qt::Key_Tab);
    key(*field, Qt::Key_Escape);
    EXPECT_EQ(focus(), &reminder.cancelButton()) << "a Tab of another window is not the sheet's";
    EXPECT_TRUE(presenter().isShown());
}

TEST_F(ClockDetailCreateItemOverlayTest, TheViewTakesNoKeysAndEscapeClosesOnlyTheSheet) {
    present(Kind::event);
    namespace Key = platform::KeyCode;
    namespace Flag = platform::ModifierFlag;
    EXPECT_FALSE(host->handleKeyEquivalent({Key::n, Flag::command, "n"}));
    EXPECT_FALSE(host->handleKeyDown({Key::rightArrow, Flag::none, ""}));
    EXPECT_FALSE(host->handleKeyDown({Key::returnKey, Flag::none, "\r"}));
    auto selected = host->selectedDate();
    // Keys the sheet has no use for end at the sheet.
    EXPECT_TRUE(key(*presenter().overlayView(), Qt::Key_Right));
    EXPECT_EQ(host->selectedDate(), selected);
    host->setFocus();
    EXPECT_TRUE(key(*host, Qt::Key_Escape));
    EXPECT_FALSE(presenter().isShown());
    EXPECT_TRUE(onlyCancelled());
}

TEST_F(ClockDetailCreateItemOverlayTest, LayoutAndPictures) {
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useAppearance(appearance);
        for (auto kind : {Kind::event, Kind::task}) {
            host = std::make_unique<ClockDetailView>(
                makeDemoCalendarSnapshot(demoDay()), ClockDetailTab::today,
                ClockDetailView::Handlers{}, tarvello::testing::lockIndicatorStandIn());
            layOut(*host, host->size());
            presenter().present(makeDemoCreationContext(kind, demoDay()), {});
            auto& overlay = *presenter().overlayView();
            auto card = overlay.cardView().geometry();
            EXPECT_EQ(card.size(), QSize(400, kind == Kind::event ? 410 : 374));
            EXPECT_EQ(card.left() + card.right() + 1, ClockDetailView::width);
            EXPECT_EQ((card.top() + card.bottom() + 1) - ClockDetailView::height, 24) << "12 below";
            auto create = overlay.createButton().geometry();
            auto cancel = overlay.cancelButton().geometry();
            EXPECT_EQ(create.size(), QSize(112, 32));
            EXPECT_EQ(create.right() + 1, 400 - 22);
            EXPECT_EQ(create.left() - (cancel.right() + 1), 12);
            EXPECT_EQ(card.height() - (cancel.bottom() + 1), 24);
            EXPECT_EQ(cancel.top(), create.top());
            auto form = overlay.formView().geometry();
            EXPECT_GE(create.top() - (form.bottom() + 1), 20) << "the form fits above";
            // Row labels in the small system font, controls in the system font.
            for (auto* label : overlay.formView().findChildren<QLabel*>()) {
                if (!(label->alignment() & Qt::AlignRight)) {
                    continue; // not a row's label
                }
                QFontInfo font(label->font());
                EXPECT_EQ(font.family(), "Inter") << label->text().toStdString();
                EXPECT_EQ(font.pixelSize(), 11) << label->text().toStdString();
            }
            EXPECT_EQ(QFontInfo(overlay.formView().timingPopup().font()).family(), "Inter");
            auto stroke = insetStroke(QRectF(0, 0, 400, 410), 22, overlay.cardView().strokeInset(),
                                      overlay.cardView().strokeWidth());
            EXPECT_EQ(stroke.rect, QRectF(1.5, 1.5, 397, 407));
            EXPECT_DOUBLE_EQ(stroke.radius, 20.5);
            if (kind == Kind::task) {
                overlay.formView().timingPopup().setCurrentIndex(2); // "No Date"
            }
            render(*host,
                   std::string("create-sheet-") + (kind == Kind::event ? "event" : "reminder"),
                   appearance);
        }
    }
}

} // namespace
} // namespace tarvello::testing
