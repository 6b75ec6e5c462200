#include "settings/ListEditControl.h"

#include "foundation/TarvelloPalette.h"
#include "platform/ui/SymbolImage.h"
#include "settings/SettingsAppearance.h"

#include <QPixmap>
#include <QToolButton>

namespace tarvello {

namespace {

QToolButton* makeSegment(std::string_view description, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setAccessibleName(
        QString::fromUtf8(description.data(), static_cast<qsizetype>(description.size())));
    button->setToolTip(button->accessibleName());
    button->setIconSize(QSize(12, 12));
    return button;
}

QIcon symbolIcon(const char* name, const QColor& tint) {
    auto symbol = platform::SymbolImage::named(name, 12);
    return symbol ? QIcon(QPixmap::fromImage(symbol->image(tint, 2))) : QIcon();
}

} // namespace

ListEditControl::ListEditControl(std::string_view addDescription,
                                 std::string_view removeDescription, QWidget* parent)
    : QWidget(parent), add_(makeSegment(addDescription, this)),
      remove_(makeSegment(removeDescription, this)) {
    add_->setGeometry(0, 0, segmentWidth, controlHeight);
    remove_->setGeometry(segmentWidth, 0, segmentWidth, controlHeight);
    QObject::connect(add_, &QToolButton::clicked, this, [this] {
        if (onAction) {
            onAction(0);
        }
    });
    QObject::connect(remove_, &QToolButton::clicked, this, [this] {
        if (onAction) {
            onAction(1);
        }
    });
    refreshAppearance();
}

void ListEditControl::setRemoveEnabled(bool enabled) {
    remove_->setEnabled(enabled);
}

void ListEditControl::refreshAppearance() {
    auto tint = settingsColor(TarvelloPalette::labelColor(), *this);
    add_->setIcon(symbolIcon("plus", tint));
    remove_->setIcon(symbolIcon("minus", tint));
}

} // namespace tarvello
