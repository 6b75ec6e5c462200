#include "bar/TarvelloDetailContents.h"

#include "bar/BarPanel.h"
#include "bar/ClockDetailProgramHandOffs.h"
#include "bar/TarvelloDetailPanelController.h"
#include "clock/views/ClockDetailViewController.h"
#include "foundation/TarvelloPalette.h"
#include "performance/views/PerformanceDetailView.h"
#include "performance/views/PerformanceDetailViewController.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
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

namespace {

// A warning alert: window-modal over the panel when it shows, else application-modal.
void presentClockAlert(const ClockDetailAlert& alert, QWidget* window,
                       std::function<void(std::size_t)> response) {
    auto* box =
        new QMessageBox(QMessageBox::Warning, QString::fromStdString(alert.messageText),
                        QString::fromStdString(alert.messageText), QMessageBox::NoButton, window);
    box->setInformativeText(QString::fromStdString(alert.informativeText));
    std::vector<QAbstractButton*> buttons;
    for (const auto& title : alert.buttons) {
        buttons.push_back(box->addButton(QString::fromStdString(title), QMessageBox::AcceptRole));
    }
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [buttons, response](QAbstractButton* clicked) {
                         for (std::size_t index = 0; index < buttons.size(); ++index) {
                             if (buttons[index] == clicked && response) {
                                 response(index);
                             }
                         }
                     });
    box->open();
}

std::shared_ptr<ClockDetailViewController> makeClockController(std::function<void()> beep) {
    auto handOffs = std::make_shared<ClockDetailHandOffs>(makeProgramClockDetailHandOffs(beep));
    return ClockDetailViewController::make(
        {[] {
             return std::unique_ptr<QAbstractButton>(
                 TarvelloDetailPanelController::makeLockIndicatorButton());
         },
         std::move(beep), presentClockAlert,
         [handOffs](const ClockDetailLaunchTarget& target) { handOffs->openLaunchTarget(target); },
         [handOffs](const std::string& pane) { handOffs->openPrivacySettingsPane(pane); }});
}

} // namespace

ClockDetailContent::ClockDetailContent(std::function<void()> beep)
    : controller_(makeClockController(std::move(beep))) {}

ClockDetailContent::~ClockDetailContent() {
    controller_->endPresentation();
}

QWidget& ClockDetailContent::view() {
    return controller_->rootView();
}

void ClockDetailContent::willShow(BarPanel&) {
    controller_->beginPresentation();
}

void ClockDetailContent::willHide() {
    controller_->endPresentation();
}

bool ClockDetailContent::handleKeyEquivalent(const platform::KeyInput& key) {
    auto* view = controller_->detailView();
    return view && view->handleKeyEquivalent(
                       {key.keyCode, key.modifierFlags, key.charactersIgnoringModifiers});
}

QAbstractButton& ClockDetailContent::lockToggleButton() {
    return controller_->lockToggleButton();
}

void ClockDetailContent::restoreKeyboardFocus() {
    controller_->restoreKeyboardFocus();
}

bool ClockDetailContent::handleCancelOperation() {
    return controller_->handleCancelOperation();
}

StandInDetailContent::StandInDetailContent(Kind kind) : kind_(kind) {}

StandInDetailContent::~StandInDetailContent() = default;

QWidget& StandInDetailContent::view() {
    if (!view_) {
        bool isClock = kind_ == Kind::clock;
        view_ = std::make_unique<StandInDetailView>(
            isClock ? "Calendar" : "Stash",
            isClock ? "" : "Dropped files, the clipboard history and notes arrive with the Stash.");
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
