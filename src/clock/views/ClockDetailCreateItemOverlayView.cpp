#include "clock/views/ClockDetailCreateItemOverlayView.h"

#include "clock/ClockDetailPalette.h"
#include "clock/views/ClockDetailViewFactories.h"
#include "foundation/views/InsetRoundedView.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>

namespace tarvello {

namespace {

namespace Palette = ClockDetailPalette;
using Kind = ClockDetailCreationKind;

constexpr double shadowOpacity = 0.18;
constexpr double shadowRadius = 18;
constexpr double shadowDrop = 6;

bool isPlainKey(const QKeyEvent& key) {
    return !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

platform::RGBAColor rgba(const QColor& color) {
    return {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
}

// A soft shadow under a rounded rectangle: rings that grow fainter outwards.
void paintShadow(QPainter& painter, const QRectF& card) {
    constexpr int rings = 12;
    painter.setPen(Qt::NoPen);
    for (int ring = rings; ring >= 1; --ring) {
        double spread = shadowRadius * ring / rings;
        double weight = 2.0 * (rings - ring + 1) / (rings * (rings + 1));
        painter.setBrush(QColor::fromRgbF(0, 0, 0, float(shadowOpacity * weight)));
        QPainterPath path;
        auto rect = card.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2)
                        .translated(0, shadowDrop);
        path.addRoundedRect(rect, ClockDetailCreateItemOverlayView::cornerRadius + spread / 2,
                            ClockDetailCreateItemOverlayView::cornerRadius + spread / 2);
        painter.drawPath(path);
    }
}

} // namespace

ClockDetailCreateItemOverlayView::ClockDetailCreateItemOverlayView(
    ClockDetailCreationContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::ClickFocus);
    build();
    applyAppearanceColors();
}

ClockDetailCreateItemOverlayView::~ClockDetailCreateItemOverlayView() {
    removeTabMonitor();
}

void ClockDetailCreateItemOverlayView::build() {
    bool isEvent = context_.kind == Kind::event;
    cardView_ = new InsetRoundedView(this);
    cardView_->setCornerRadius(cornerRadius);
    cardView_->setStrokeInset(1);
    cardView_->setStrokeWidth(1);
    cardView_->setFixedSize(cardWidth, isEvent ? eventCardHeight : reminderCardHeight);

    int innerWidth = cardWidth - 2 * cardInset;
    titleLabel_ = new QLabel(isEvent ? "New Event" : "New Reminder", cardView_);
    titleLabel_->setFont(platform::qFont(platform::systemFont(18, platform::FontWeight::bold)));
    titleLabel_->setGeometry(cardInset, 24, innerWidth, titleLabel_->fontMetrics().height());

    subtitleLabel_ = new QLabel(isEvent ? "Create a Calendar event for the selected day."
                                        : "Create a Reminder for the selected day.",
                                cardView_);
    subtitleLabel_->setFont(platform::qFont(platform::systemFont(16)));
    subtitleLabel_->setWordWrap(true);
    subtitleLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    int subtitleHeight = std::min(subtitleLabel_->heightForWidth(innerWidth),
                                  2 * subtitleLabel_->fontMetrics().lineSpacing());
    subtitleLabel_->setGeometry(cardInset, titleLabel_->geometry().bottom() + 1 + 18, innerWidth,
                                subtitleHeight);

    formView_ = new ClockDetailCreateItemFormView(context_, cardView_);
    formView_->setFixedWidth(innerWidth);
    formView_->move(cardInset, subtitleLabel_->geometry().bottom() + 1 + 22);

    auto makeButton = [this](const char* title,
                             void (ClockDetailCreateItemOverlayView::*action)()) {
        auto* button = new QPushButton(title, cardView_);
        button->setFixedSize(buttonSize);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
        connect(button, &QPushButton::clicked, this, action);
        return button;
    };
    cancelButton_ = makeButton("Cancel", &ClockDetailCreateItemOverlayView::handleCancel);
    createButton_ = makeButton("Create", &ClockDetailCreateItemOverlayView::handleCreate);
    int buttonTop = cardView_->height() - buttonBottomInset - buttonSize.height();
    createButton_->move(cardWidth - cardInset - buttonSize.width(), buttonTop);
    cancelButton_->move(createButton_->x() - buttonGap - buttonSize.width(), buttonTop);
}

void ClockDetailCreateItemOverlayView::handleCancel() {
    if (cancelHandler) {
        cancelHandler();
    }
}

void ClockDetailCreateItemOverlayView::handleCreate() {
    if (createHandler) {
        createHandler();
    }
}

void ClockDetailCreateItemOverlayView::applyAppearanceColors() {
    auto appearance = platform::widgetAppearance(*this);
    auto palette = platform::paletteFor(appearance);
    // The buttons and the form's controls follow the panel's appearance, not the desktop's.
    cardView_->setPalette(palette);
    formView_->setPalette(palette);
    cardView_->setFillColor(rgba(palette.color(QPalette::Window)));
    cardView_->setStrokeColor(resolvedClockDetailColor(Palette::controlBorder(), *this));
    auto text = platform::toQColor(resolvedClockDetailColor(Palette::primaryText(), *this));
    for (auto* label : {titleLabel_, subtitleLabel_}) {
        auto labelPalette = label->palette();
        labelPalette.setColor(QPalette::WindowText, text);
        label->setPalette(labelPalette);
    }
    update();
}

std::vector<QWidget*> ClockDetailCreateItemOverlayView::keyViewLoop() const {
    auto loop = formView_->focusableControls();
    loop.push_back(cancelButton_);
    loop.push_back(createButton_);
    return loop;
}

void ClockDetailCreateItemOverlayView::moveFocus(bool backwards) {
    auto loop = keyViewLoop();
    auto* focused = window()->focusWidget();
    auto current = std::find_if(loop.begin(), loop.end(), [focused](QWidget* control) {
        return focused && (control == focused || control->isAncestorOf(focused));
    });
    QWidget* next = nullptr;
    if (current == loop.end()) {
        next = backwards ? loop.back() : loop.front();
    } else if (backwards) {
        next = current == loop.begin() ? loop.back() : *(current - 1);
    } else {
        next = current + 1 == loop.end() ? loop.front() : *(current + 1);
    }
    next->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

bool ClockDetailCreateItemOverlayView::handleMonitoredKey(const QKeyEvent& key) {
    if (!isPlainKey(key)) {
        return false;
    }
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        moveFocus(key.key() == Qt::Key_Backtab || (key.modifiers() & Qt::ShiftModifier));
        return true;
    case Qt::Key_Escape:
        handleCancel();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        handleCreate();
        return true;
    default:
        return false;
    }
}

// Keys of the sheet's window reach it before the control with the focus, as key equivalents
// and the window's own Tab handling do; keys of other windows pass.
bool ClockDetailCreateItemOverlayView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == parentWidget()) {
        setGeometry(parentWidget()->rect());
    } else if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
               static_cast<QWidget*>(watched)->window() == window() && isVisible() &&
               handleMonitoredKey(static_cast<const QKeyEvent&>(*event))) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ClockDetailCreateItemOverlayView::keyPressEvent(QKeyEvent* event) {
    if (handleMonitoredKey(*event)) {
        return;
    }
    // The view underneath takes no keys while the sheet shows.
    event->accept();
}

// Clicks and scrolling on the backdrop stay off the view underneath.
void ClockDetailCreateItemOverlayView::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void ClockDetailCreateItemOverlayView::wheelEvent(QWheelEvent* event) {
    event->accept();
}

void ClockDetailCreateItemOverlayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath backdrop;
    backdrop.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(backdrop, QColor::fromRgbF(0, 0, 0, 0.12f));
    paintShadow(painter, QRectF(cardView_->geometry()));
}

void ClockDetailCreateItemOverlayView::resizeEvent(QResizeEvent* event) {
    layOutCard();
    QWidget::resizeEvent(event);
}

void ClockDetailCreateItemOverlayView::layOutCard() {
    cardView_->move((width() - cardView_->width()) / 2,
                    height() / 2 + cardCentreDrop - cardView_->height() / 2);
}

void ClockDetailCreateItemOverlayView::showEvent(QShowEvent* event) {
    installTabMonitor();
    QWidget::showEvent(event);
}

void ClockDetailCreateItemOverlayView::hideEvent(QHideEvent* event) {
    removeTabMonitor();
    QWidget::hideEvent(event);
}

void ClockDetailCreateItemOverlayView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange && cardView_) {
        applyAppearanceColors();
    }
    QWidget::changeEvent(event);
}

void ClockDetailCreateItemOverlayView::installTabMonitor() {
    if (!isMonitoringTabs_) {
        qApp->installEventFilter(this);
        isMonitoringTabs_ = true;
    }
}

void ClockDetailCreateItemOverlayView::removeTabMonitor() {
    if (isMonitoringTabs_) {
        qApp->removeEventFilter(this);
        isMonitoringTabs_ = false;
    }
}

} // namespace tarvello
