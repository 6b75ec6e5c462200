#include "settings/SettingsAppearance.h"

#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QWidget>

namespace tarvello {

void applyInterfaceStyleAppearance(QWidget& window) {
    auto appearance = TarvelloSettings::forcedAppearance(TarvelloSettings::interfaceStyle());
    auto current = platform::QtApplicationAppearance::windowAppearance(window);
    if (current == appearance) {
        return;
    }
    platform::QtApplicationAppearance::setWindowAppearance(window, appearance);
}

void applyAppearanceOfWindow(QWidget& sheet, const QWidget& window) {
    platform::QtApplicationAppearance::setWindowAppearance(
        sheet, platform::QtApplicationAppearance::windowAppearance(window));
}

QColor settingsColor(const platform::DynamicColor& color, const QWidget& view) {
    return platform::resolvedQColor(color, platform::widgetAppearance(view));
}

} // namespace tarvello
