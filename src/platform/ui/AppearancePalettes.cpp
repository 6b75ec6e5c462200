#include "platform/ui/AppearancePalettes.h"

#include "platform/core/ApplicationAppearance.h"

namespace tarvello::platform {

namespace {

struct PaletteColors {
    QColor window, windowText, base, alternateBase, text, button, buttonText, placeholder,
        disabledText, light, midlight, mid, dark, shadow, toolTipBase, toolTipText, link;
};

const QColor accent(0, 122, 255);

const PaletteColors lightColors{QColor(236, 236, 236), QColor(31, 31, 31),    QColor(255, 255, 255),
                                QColor(245, 245, 245), QColor(31, 31, 31),    QColor(246, 246, 246),
                                QColor(31, 31, 31),    QColor(140, 140, 140), QColor(160, 160, 160),
                                QColor(255, 255, 255), QColor(245, 245, 245), QColor(200, 200, 200),
                                QColor(160, 160, 160), QColor(110, 110, 110), QColor(255, 255, 240),
                                QColor(31, 31, 31),    QColor(0, 100, 220)};

const PaletteColors darkColors{QColor(36, 36, 38),    QColor(232, 232, 232), QColor(28, 28, 30),
                               QColor(44, 44, 46),    QColor(232, 232, 232), QColor(58, 58, 60),
                               QColor(232, 232, 232), QColor(130, 130, 134), QColor(110, 110, 112),
                               QColor(84, 84, 88),    QColor(70, 70, 74),    QColor(48, 48, 50),
                               QColor(20, 20, 22),    QColor(0, 0, 0),       QColor(44, 44, 46),
                               QColor(232, 232, 232), QColor(90, 160, 255)};

QPalette makePalette(const PaletteColors& c) {
    QPalette palette(c.window);
    palette.setColor(QPalette::Window, c.window);
    palette.setColor(QPalette::WindowText, c.windowText);
    palette.setColor(QPalette::Base, c.base);
    palette.setColor(QPalette::AlternateBase, c.alternateBase);
    palette.setColor(QPalette::Text, c.text);
    palette.setColor(QPalette::Button, c.button);
    palette.setColor(QPalette::ButtonText, c.buttonText);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, c.placeholder);
    palette.setColor(QPalette::Light, c.light);
    palette.setColor(QPalette::Midlight, c.midlight);
    palette.setColor(QPalette::Mid, c.mid);
    palette.setColor(QPalette::Dark, c.dark);
    palette.setColor(QPalette::Shadow, c.shadow);
    palette.setColor(QPalette::ToolTipBase, c.toolTipBase);
    palette.setColor(QPalette::ToolTipText, c.toolTipText);
    palette.setColor(QPalette::Link, c.link);
    palette.setColor(QPalette::LinkVisited, c.link);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, c.disabledText);
    }
    return palette;
}

} // namespace

QPalette paletteFor(Appearance appearance) {
    static const QPalette light = makePalette(lightColors);
    static const QPalette dark = makePalette(darkColors);
    return appearance == Appearance::dark ? dark : light;
}

Appearance appearanceOfPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() <
                   palette.color(QPalette::WindowText).lightness()
               ? Appearance::dark
               : Appearance::light;
}

QColor toQColor(const RGBAColor& color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

QColor resolvedQColor(const DynamicColor& color, Appearance appearance) {
    return toQColor(color.resolved(appearance));
}

QColor layerQColor(const DynamicColor& color) {
    return toQColor(layerColor(color));
}

} // namespace tarvello::platform
