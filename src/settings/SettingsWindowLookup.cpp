#include "settings/SettingsWindowLookup.h"

#include "tracking/OwnWindows.h"

#include <QApplication>
#include <QWidget>

namespace tarvello {

QWidget* shownSettingsWindow() {
    const auto identifier = QString::fromStdString(makeSettingsWindowIdentifier());
    for (auto* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == identifier && window->isVisible() && !window->isMinimized()) {
            return window;
        }
    }
    return nullptr;
}

bool isInShownSettingsWindow(const QWidget& view) {
    auto* window = shownSettingsWindow();
    return window != nullptr && view.window() == window;
}

} // namespace tarvello
