#include "settings/SettingsWindow.h"

#include "platform/desktop/Displays.h"
#include "platform/ui/QtDisplays.h"
#include "settings/KeyRecorderButton.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsKeyCommands.h"
#include "tracking/OwnWindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <stdexcept>

namespace tarvello {

namespace {

QRect mainVisibleFrame() {
    try {
        auto screens = platform::Displays::screens();
        if (!screens.empty()) {
            return platform::QtDisplays::toolkitRect(screens.front().visibleFrame);
        }
    } catch (const std::logic_error&) {
        // No desktop installed: the window keeps its place.
    }
    return {};
}

} // namespace

SettingsWindow::SettingsWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint) {
    setObjectName(QString::fromStdString(makeSettingsWindowIdentifier()));
    setWindowTitle(QStringLiteral("Settings"));
    setAccessibleName(QStringLiteral("Settings"));
    applySizeLimits();
    resize(contentMin_);
}

SettingsWindow::~SettingsWindow() {
    if (auto* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

int SettingsWindow::toolbarHeight() const {
    return toolbar_ && !toolbar_->isHidden() ? toolbar_->sizeHint().height() : 0;
}

void SettingsWindow::setContent(QWidget* content, QWidget* toolbar) {
    for (auto* shown : {content_.data(), toolbar_.data()}) {
        if (shown && shown != content && shown != toolbar) {
            shown->hide();
        }
    }
    content_ = content;
    toolbar_ = toolbar;
    for (auto* view : {content, toolbar}) {
        if (view) {
            view->setParent(this);
            view->show();
        }
    }
    applySizeLimits();
    layOutContent();
}

QSize SettingsWindow::contentSize() const {
    return {width(), height() - toolbarHeight()};
}

void SettingsWindow::setContentMinSize(QSize size) {
    contentMin_ = size;
    applySizeLimits();
}

void SettingsWindow::setContentMaxSize(QSize size) {
    contentMax_ = size;
    applySizeLimits();
}

void SettingsWindow::applySizeLimits() {
    QSize chrome(0, toolbarHeight());
    if (minimumSize() != contentMin_ + chrome) {
        setMinimumSize(contentMin_ + chrome);
    }
    if (maximumSize() != contentMax_ + chrome) {
        setMaximumSize(contentMax_ + chrome);
    }
}

void SettingsWindow::setContentSize(QSize size) {
    auto topLeft = pos();
    QSize bounded(std::clamp(size.width(), contentMin_.width(), contentMax_.width()),
                  std::clamp(size.height(), contentMin_.height(), contentMax_.height()));
    resize(bounded + QSize(0, toolbarHeight()));
    move(topLeft);
    layOutContent();
}

void SettingsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutContent();
}

void SettingsWindow::layOutContent() {
    auto top = toolbarHeight();
    if (toolbar_ && top > 0) {
        toolbar_->setGeometry(0, 0, width(), top);
    }
    if (content_) {
        content_->setGeometry(0, top, width(), height() - top);
    }
}

bool SettingsWindow::isMiniaturizable() const {
    return windowFlags().testFlag(Qt::WindowMinimizeButtonHint);
}

// Changing a flag takes a shown window off the screen: it comes back where it was.
void SettingsWindow::setMiniaturizable(bool miniaturizable) {
    if (isMiniaturizable() == miniaturizable) {
        return;
    }
    bool shown = isVisible();
    auto topLeft = pos();
    setWindowFlag(Qt::WindowMinimizeButtonHint, miniaturizable);
    if (shown) {
        move(topLeft);
        show();
    }
}

void SettingsWindow::deminiaturize() {
    showNormal();
}

void SettingsWindow::center() {
    auto frame = mainVisibleFrame();
    if (frame.isEmpty()) {
        return;
    }
    auto x = frame.left() + (frame.width() - width()) / 2;
    // A third of the free height above, two thirds below.
    auto y = frame.top() + std::max(0, (frame.height() - height()) / 3);
    move(x, y);
}

bool SettingsWindow::performViewKeyEquivalent(const platform::KeyInput& key) {
    auto* focused = QApplication::focusWidget();
    if (auto* recorder = dynamic_cast<KeyRecorderButton*>(focused);
        recorder && recorder->window() == this && recorder->isRecording()) {
        recorder->recordKey(key);
        return true;
    }
    if (!content_ || !SettingsKeyCommands::isDefaultButtonKey(key)) {
        return false;
    }
    for (auto* button : content_->findChildren<QPushButton*>()) {
        if (hasDefaultButtonKeyEquivalent(*button) && button->isVisibleTo(this) &&
            button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return false;
}

bool SettingsWindow::performFieldEditorCommand(const platform::KeyInput& key) {
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!field || field->window() != this || field->isReadOnly()) {
        return false;
    }
    auto command = SettingsKeyCommands::fieldEditorCommand(key);
    if (!command) {
        return false;
    }
    switch (*command) {
    case StandardEditCommand::selectAll:
        field->selectAll();
        break;
    case StandardEditCommand::cut:
        field->cut();
        break;
    case StandardEditCommand::copy:
        field->copy();
        break;
    case StandardEditCommand::paste:
        field->paste();
        break;
    case StandardEditCommand::undo:
        if (field->isUndoAvailable()) {
            field->undo();
        }
        break;
    case StandardEditCommand::redo:
        if (field->isRedoAvailable()) {
            field->redo();
        }
        break;
    }
    return true;
}

bool SettingsWindow::performKeyEquivalent(const platform::KeyInput& key) {
    if (performViewKeyEquivalent(key) || performFieldEditorCommand(key)) {
        return true;
    }
    if (SettingsKeyCommands::isCloseWindowKey(key)) {
        performClose();
        return true;
    }
    return performTabShortcut && performTabShortcut(key);
}

void SettingsWindow::performClose() {
    close();
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != this) {
        return false;
    }
    // A key travels up the widgets that ignore it: it is handled at its first receiver only.
    auto* focused = QApplication::focusWidget();
    if (watched != (focused && focused->window() == this ? focused : static_cast<QObject*>(this))) {
        return false;
    }
    return performKeyEquivalent(platform::keyInputFromQt(*static_cast<QKeyEvent*>(event)));
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QCoreApplication::instance()->installEventFilter(this);
    QWidget::showEvent(event);
}

void SettingsWindow::hideEvent(QHideEvent* event) {
    if (auto* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
    QWidget::hideEvent(event);
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
    if (delegate.shouldClose && !delegate.shouldClose()) {
        event->ignore();
        return;
    }
    event->accept();
    if (delegate.willClose) {
        delegate.willClose();
    }
}

void SettingsWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() != wasActive_) {
        wasActive_ = isActiveWindow();
        auto& report = wasActive_ ? delegate.didBecomeKey : delegate.didResignKey;
        if (report) {
            report();
        }
    } else if (event->type() == QEvent::WindowStateChange && isMinimized() != wasMinimized_) {
        wasMinimized_ = isMinimized();
        auto& report = wasMinimized_ ? delegate.didMiniaturize : delegate.didDeminiaturize;
        if (report) {
            report();
        }
    }
}

} // namespace tarvello
