#include "bar/BarWindowAccessible.h"

#include "bar/BarPanel.h"
#include "bar/WindowsItemButton.h"

#include <QAccessibleWidget>

#include <mutex>

namespace tarvello {

namespace {

class BarWindowAccessible final : public QAccessibleWidget {
public:
    explicit BarWindowAccessible(BarWindow& window) : QAccessibleWidget(&window) {}

    int childCount() const override { return cover() ? 1 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override {
        if (auto* shown = cover()) {
            return index == 0 ? QAccessible::queryAccessibleInterface(shown) : nullptr;
        }
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (auto* shown = cover()) {
            return child && child->object() == shown ? 0 : -1;
        }
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    QWidget* cover() const {
        auto* window = static_cast<BarWindow*>(widget());
        return window ? window->shownAccessibleCover() : nullptr;
    }
};

QAccessibleInterface* barAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String(BarWindow::staticMetaObject.className())) {
        return new BarWindowAccessible(*static_cast<BarWindow*>(object));
    }
    // A window button paints itself; screen readers learn from this that it is a button.
    if (key == QLatin1String(WindowsItemButton::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Button);
    }
    return nullptr;
}

} // namespace

void installBarAccessibility() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(barAccessible); });
}

} // namespace tarvello
