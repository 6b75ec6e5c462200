#include "bar/TarvelloDetailContents.h"

#include "bar/BarPanel.h"
#include "bar/ClockDetailProgramHandOffs.h"
#include "bar/TarvelloDetailPanelController.h"
#include "clock/views/ClockDetailViewController.h"
#include "performance/views/PerformanceDetailView.h"
#include "performance/views/PerformanceDetailViewController.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "stash/views/StashDetailView.h"
#include "stash/views/StashDetailViewController.h"
#include "stash/views/StashView.h"

#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace tarvello {

namespace {} // namespace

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
         [handOffs](const ClockDetailLaunchTarget& target) {
             handOffs->openLaunchTarget(target);
         }});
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

StashDetailContent::StashDetailContent(std::function<std::vector<StashItem>()> demoStashItems)
    : controller_(std::make_unique<StashDetailViewController>(StashDetailViewController::Services{
          [] {
              return std::unique_ptr<QAbstractButton>(
                  TarvelloDetailPanelController::makeLockIndicatorButton());
          },
          [](bool targeted) {
              TarvelloDetailPanelController::shared().setStashDragTargeted(targeted);
          },
          std::move(demoStashItems)})) {}

StashDetailContent::~StashDetailContent() = default;

QWidget& StashDetailContent::view() {
    return controller_->detailView();
}

void StashDetailContent::willShow(BarPanel& bar) {
    controller_->beginPresentation(bar.stashView());
}

void StashDetailContent::willHide() {
    controller_->endPresentation();
}

bool StashDetailContent::handleKeyEquivalent(const platform::KeyInput& key) {
    return controller_->detailView().handleKeyEquivalent(key.keyCode, key.modifierFlags,
                                                         key.charactersIgnoringModifiers);
}

QAbstractButton& StashDetailContent::lockToggleButton() {
    return controller_->detailView().lockToggleButton();
}

void StashDetailContent::restoreKeyboardFocus() {
    ++focusRestores;
    controller_->detailView().restoreKeyboardFocus();
}

} // namespace tarvello
