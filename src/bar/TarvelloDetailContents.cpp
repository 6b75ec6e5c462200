#include "bar/TarvelloDetailContents.h"

#include "bar/BarPanel.h"
#include "clock/ClockDetailCalendarCells.h"
#include "clock/ClockDetailLoadingSnapshot.h"
#include "clock/views/ClockDetailHeroCardView.h"
#include "clock/views/ClockDetailPlanCardView.h"
#include "foundation/TarvelloPalette.h"
#include "performance/views/PerformanceDetailView.h"
#include "performance/views/PerformanceDetailViewController.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace tarvello {

namespace {

constexpr int panelWidth = 448;
constexpr int panelHeight = 574;

// A stand-in page: the detail chrome, a title and the lock button at the top right.
class StandInDetailView final : public QWidget {
public:
    StandInDetailView(const QString& title, const QString& note) {
        setFixedSize(panelWidth, panelHeight);
        setAttribute(Qt::WA_TranslucentBackground);
        title_ = new QLabel(title, this);
        title_->setFont(platform::qFont(platform::systemFont(17, platform::FontWeight::semibold)));
        title_->setGeometry(20, 16, panelWidth - 80, 28);
        note_ = new QLabel(note, this);
        note_->setFont(platform::qFont(platform::systemFont(13)));
        note_->setWordWrap(true);
        note_->setAlignment(Qt::AlignCenter);
        note_->setGeometry(40, panelHeight / 2 - 40, panelWidth - 80, 80);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        auto appearance = platform::widgetAppearance(*this);
        QPainterPath chrome;
        chrome.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
        painter.fillPath(chrome, platform::resolvedQColor(
                                     TarvelloPalette::detailPanelGlassTintColor(), appearance));
        painter.fillPath(chrome, platform::resolvedQColor(
                                     TarvelloPalette::detailPanelToneOverlayColor(), appearance));
        painter.setPen(
            QPen(platform::resolvedQColor(TarvelloPalette::panelBorderColor(), appearance), 1));
        painter.drawPath(chrome);
        for (auto* label : {title_, note_}) {
            auto palette = label->palette();
            palette.setColor(QPalette::WindowText,
                             platform::resolvedQColor(label == title_
                                                          ? TarvelloPalette::primaryTextColor()
                                                          : TarvelloPalette::secondaryTextColor(),
                                                      appearance));
            label->setPalette(palette);
        }
    }

private:
    QLabel* title_ = nullptr;
    QLabel* note_ = nullptr;
};

// The Day tab's two cards on the first snapshot, until the clock's own detail view arrives.
void addClockCards(QWidget& page) {
    auto calendar = platform::GregorianCalendar::current();
    auto day = calendar.startOfDay(clockDetailCurrentDate());
    auto snapshot = makeClockDetailFirstSnapshot(day);
    auto* hero = new ClockDetailHeroCardView(calendar, snapshot, day, {}, &page);
    hero->setGeometry(16, 56, panelWidth - 32, 108);
    auto* plan = new ClockDetailPlanCardView(calendar, snapshot, day, {}, &page);
    plan->setGeometry(16, 56 + 108 + 8, panelWidth - 32, panelHeight - 56 - 108 - 8 - 16);
}

} // namespace

PerformanceDetailContent::PerformanceDetailContent()
    : controller_(std::make_unique<PerformanceDetailViewController>()) {}

PerformanceDetailContent::~PerformanceDetailContent() = default;

QWidget& PerformanceDetailContent::view() {
    return controller_->detailView();
}

void PerformanceDetailContent::willShow(BarPanel&) {
    controller_->startMonitoring();
}

void PerformanceDetailContent::willHide() {
    // Stopping also resets the view's samples and page state.
    controller_->stopMonitoring();
}

bool PerformanceDetailContent::handleKeyEquivalent(const platform::KeyInput& key) {
    auto& view = controller_->detailView();
    if (auto tab = view.tabForKeyEquivalent(key)) {
        view.selectTab(*tab);
        return true;
    }
    return false;
}

QAbstractButton& PerformanceDetailContent::lockToggleButton() {
    return controller_->detailView().lockToggleButton();
}

void PerformanceDetailContent::selectTab(PerformanceDetailTab tab) {
    controller_->detailView().selectTab(tab);
}

StandInDetailContent::StandInDetailContent(Kind kind) : kind_(kind) {}

StandInDetailContent::~StandInDetailContent() = default;

QWidget& StandInDetailContent::view() {
    if (!view_) {
        bool isClock = kind_ == Kind::clock;
        view_ = std::make_unique<StandInDetailView>(
            isClock ? "Calendar" : "Stash",
            isClock ? "" : "Dropped files, the clipboard history and notes arrive with the Stash.");
        if (isClock) {
            addClockCards(*view_);
        }
        lockButton_ = new QToolButton(view_.get());
        lockButton_->setGeometry(panelWidth - 20 - 22, 19, 22, 22);
    }
    return *view_;
}

void StandInDetailContent::willShow(BarPanel&) {
    ++beginCount;
    isPresentationActive_ = true;
}

void StandInDetailContent::willHide() {
    ++endCount;
    isPresentationActive_ = false;
}

bool StandInDetailContent::handleKeyEquivalent(const platform::KeyInput& key) {
    if (kind_ != Kind::stash) {
        return false;
    }
    if (auto command = standardEditCommandForShortcut(key.keyCode, key.modifierFlags)) {
        editCommands.push_back(*command);
        return false;
    }
    if (auto tab =
            tabIndexForKeyEquivalent(key.keyCode, key.modifierFlags,
                                     key.charactersIgnoringModifiers, selectedTab, stashTabCount)) {
        selectedTab = *tab;
        return true;
    }
    return false;
}

QAbstractButton& StandInDetailContent::lockToggleButton() {
    view();
    return *lockButton_;
}

} // namespace tarvello
