#include "platform/ui/QtMenuPresenter.h"

#include "platform/core/ApplicationAppearance.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/MenuModel.h"
#include "platform/ui/NamedSingleShot.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

namespace tarvello::platform {

namespace {

// Symbols are drawn sharp on screens up to twice the point density.
constexpr double iconScale = 2;

QIcon symbolIcon(const SymbolImage& symbol, const QPalette& palette) {
    QIcon icon;
    auto add = [&](QPalette::ColorGroup group, QPalette::ColorRole role, QIcon::Mode mode) {
        auto image = symbol.image(palette.color(group, role), iconScale);
        icon.addPixmap(QPixmap::fromImage(image), mode);
    };
    add(QPalette::Active, QPalette::WindowText, QIcon::Normal);
    add(QPalette::Disabled, QPalette::WindowText, QIcon::Disabled);
    add(QPalette::Active, QPalette::HighlightedText, QIcon::Active);
    add(QPalette::Active, QPalette::HighlightedText, QIcon::Selected);
    return icon;
}

QIcon itemIcon(const MenuItem::Image& image, const QPalette& palette) {
    if (const auto* symbol = std::get_if<SymbolImage>(&image)) {
        return symbolIcon(*symbol, palette);
    }
    if (const auto* picture = std::get_if<QImage>(&image); picture && !picture->isNull()) {
        return QIcon(QPixmap::fromImage(*picture));
    }
    return {};
}

// Titles are shown as they are (a calendar's "Birthdays & Anniversaries", a window's title):
// the toolkit would take an ampersand for a mnemonic's mark.
QString literal(const std::string& title) {
    return QString::fromStdString(title).replace(u'&', QStringLiteral("&&"));
}

void fill(QMenu& target, const MenuModel& model, const QPalette& palette) {
    target.setTitle(literal(model.title));
    target.setToolTipsVisible(true);
    target.setPalette(palette);
    if (model.willOpen) {
        QObject::connect(&target, &QMenu::aboutToShow, &target, model.willOpen);
    }
    if (model.didClose) {
        QObject::connect(&target, &QMenu::aboutToHide, &target, model.didClose);
    }
    for (const auto& item : model.items) {
        if (item.isSeparator) {
            target.addSeparator();
            continue;
        }
        auto* action = target.addAction(literal(item.title));
        action->setEnabled(item.isEnabled);
        action->setToolTip(QString::fromStdString(item.toolTip));
        action->setIcon(itemIcon(item.image, palette));
        if (item.state != MenuItemState::off) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (!item.keyEquivalent.empty()) {
            action->setShortcut(
                keySequenceForKeyEquivalent(item.keyEquivalent, item.keyEquivalentModifierMask));
        }
        if (item.submenu) {
            auto* submenu = new QMenu(&target);
            fill(*submenu, *item.submenu, palette);
            action->setMenu(submenu);
        } else if (item.action) {
            QObject::connect(action, &QAction::triggered, action, [item] { item.action(item); });
        }
    }
}

// The longest a menu waits for the toolkit's word of a lost focus; it comes after 100 ms.
constexpr int focusSettleLimitMilliseconds = 400;

// On X11 the toolkit names a hidden window focused until a grace period after the window system
// took the focus away; then it deactivates the application, and that closes every open menu. A
// menu shown before that word came (a click on a bar just after the panel that had the keyboard
// closed) closed at once.
bool isFocusLossPending() {
    const auto* focus = QGuiApplication::focusWindow();
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           QGuiApplication::applicationState() == Qt::ApplicationActive && focus &&
           !focus->isVisible();
}

Appearance appearanceFor(const QWidget* source) {
    return source ? widgetAppearance(*source)
                  : ApplicationAppearance::current().effectiveAppearance();
}

} // namespace

std::unique_ptr<QMenu> QtMenuPresenter::makeMenu(const MenuModel& menu, QWidget* appearanceSource) {
    auto result = std::make_unique<QMenu>();
    fill(*result, menu, paletteFor(appearanceFor(appearanceSource)));
    return result;
}

void QtMenuPresenter::popUp(std::shared_ptr<const MenuModel> menu, QWidget& view, QPointF point) {
    if (open_) {
        open_->hide();
    }
    settling_.reset();
    if (!isFocusLossPending()) {
        show(*menu, view, point);
        return;
    }
    settling_ = std::make_unique<QObject>();
    auto settled = [this, waiting = settling_.get(), menu, target = QPointer<QWidget>(&view),
                    point] {
        // Once: the word comes as a focus change and a state change in one turn.
        if (settling_.get() != waiting) {
            return;
        }
        // Not deleted here: this runs from one of its connections.
        settling_.release()->deleteLater();
        if (target) {
            show(*menu, *target, point);
        }
    };
    // Queued: the toolkit is still taking in the change when it tells of it.
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, settling_.get(), settled,
                     Qt::QueuedConnection);
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, settling_.get(), settled,
                     Qt::QueuedConnection);
    singleShot(focusSettleLimitMilliseconds, settling_.get(), settled);
}

void QtMenuPresenter::show(const MenuModel& menu, QWidget& view, QPointF point) {
    auto* shown = makeMenu(menu, &view).release();
    // Closing comes before the chosen action, which runs in the same turn; delete after both.
    QObject::connect(shown, &QMenu::aboutToHide, shown, &QObject::deleteLater);
    open_ = shown;
    shown->popup(view.mapToGlobal(point).toPoint());
}

QSizeF QtMenuPresenter::size(const MenuModel& menu) {
    return QSizeF(makeMenu(menu, nullptr)->sizeHint());
}

} // namespace tarvello::platform
