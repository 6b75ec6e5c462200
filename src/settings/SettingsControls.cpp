#include "settings/SettingsControls.h"

#include "foundation/TarvelloPalette.h"
#include "settings/SettingsAppearance.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QVariant>

#include <algorithm>
#include <string>

namespace tarvello {

namespace {

constexpr const char* keyEquivalentProperty = "tarvelloKeyEquivalent";

} // namespace

QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int bottomOf(const QWidget& view) {
    return view.geometry().bottom() + 1;
}

QString buttonTitle(std::string_view title) {
    return qText(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

SettingsLabel::SettingsLabel(std::string_view text, const platform::FontSpec& font, QWidget* parent)
    : QLabel(qText(text), parent), color_(TarvelloPalette::labelColor()) {
    setFont(platform::qFont(font));
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SettingsLabel::setTextColor(const platform::DynamicColor& color) {
    color_ = color;
    refreshColor();
}

void SettingsLabel::setMaximumLines(int lines) {
    maximumLines_ = lines;
    setWordWrap(lines > 0);
    updateGeometry();
}

int SettingsLabel::heightForWidth(int width) const {
    auto height = QLabel::heightForWidth(width);
    if (maximumLines_ > 0) {
        QFontMetrics metrics(font());
        height = std::min(height, metrics.lineSpacing() * maximumLines_);
    }
    return height;
}

void SettingsLabel::refreshColor() {
    auto color = settingsColor(color_, *this);
    if (isRefreshing_ || palette().color(QPalette::WindowText) == color) {
        return;
    }
    isRefreshing_ = true;
    auto colors = palette();
    colors.setColor(QPalette::WindowText, color);
    colors.setColor(QPalette::Disabled, QPalette::WindowText, color);
    setPalette(colors);
    isRefreshing_ = false;
}

void SettingsLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        refreshColor();
    }
}

void SettingsLabel::showEvent(QShowEvent* event) {
    refreshColor();
    QLabel::showEvent(event);
}

QPushButton* makeSettingsButton(std::string_view title, QWidget* parent, ControlSize size) {
    auto* button = new QPushButton(buttonTitle(title), parent);
    button->setFont(platform::qFont(platform::systemFont(size == ControlSize::small ? 11 : 13)));
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QCheckBox* makeSettingsCheckbox(std::string_view title, QWidget* parent) {
    auto* checkbox = new QCheckBox(buttonTitle(title), parent);
    checkbox->setFont(platform::qFont(platform::systemFont(13)));
    checkbox->setFocusPolicy(Qt::TabFocus);
    return checkbox;
}

void setDefaultButtonKeyEquivalent(QPushButton& button) {
    button.setProperty(keyEquivalentProperty, QStringLiteral("\r"));
}

bool hasDefaultButtonKeyEquivalent(const QPushButton& button) {
    return button.property(keyEquivalentProperty).toString() == QStringLiteral("\r");
}

QSize preferredSize(const QWidget& widget) {
    auto hint = widget.sizeHint();
    if (widget.hasHeightForWidth()) {
        hint.setHeight(widget.heightForWidth(widget.width() > 0 ? widget.width() : hint.width()));
    }
    return hint;
}

} // namespace tarvello
