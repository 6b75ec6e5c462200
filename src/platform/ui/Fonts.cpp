#include "platform/ui/Fonts.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace tarvello::platform {

namespace {

const char* weightName(FontWeight weight) {
    switch (weight) {
    case FontWeight::medium:
        return "Medium";
    case FontWeight::semibold:
        return "SemiBold";
    case FontWeight::bold:
        return "Bold";
    case FontWeight::regular:
        break;
    }
    return "Regular";
}

QFont::Weight qWeight(FontWeight weight) {
    switch (weight) {
    case FontWeight::medium:
        return QFont::Medium;
    case FontWeight::semibold:
        return QFont::DemiBold;
    case FontWeight::bold:
        return QFont::Bold;
    case FontWeight::regular:
        break;
    }
    return QFont::Normal;
}

} // namespace

std::string FontSpec::name() const {
    auto name = fontFamily(design).remove(' ').toStdString() + "-" + weightName(weight);
    return monospacedDigits ? name + "-MonospacedDigits" : name;
}

FontSpec systemFont(double pointSize, FontWeight weight) {
    return {FontDesign::standard, weight, pointSize, false};
}

FontSpec roundedSystemFont(double pointSize, FontWeight weight) {
    return {FontDesign::rounded, weight, pointSize, false};
}

FontSpec monospacedDigitSystemFont(double pointSize, FontWeight weight) {
    return {FontDesign::standard, weight, pointSize, true};
}

FontSpec monospacedSystemFont(double pointSize, FontWeight weight) {
    return {FontDesign::monospaced, weight, pointSize, false};
}

QString fontFamily(FontDesign design) {
    switch (design) {
    case FontDesign::rounded:
        return roundedFontFamily;
    case FontDesign::monospaced:
        return monospacedFontFamily;
    case FontDesign::standard:
        break;
    }
    return systemFontFamily;
}

QFont qFont(const FontSpec& request) {
    return qFont(request, std::max(1, qRound(request.pointSize)));
}

QFont qFont(const FontSpec& request, int pixelSize) {
    QFont font(fontFamily(request.design));
    font.setPixelSize(pixelSize);
    font.setWeight(qWeight(request.weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleHint(request.design == FontDesign::monospaced ? QFont::Monospace
                                                               : QFont::SansSerif);
    return font;
}

void useSystemFontByDefault() {
    QFont font = qFont(systemFont(13));
    // Sized in points, 13 pixels on the screens' logical resolution: the toolkit's own drawing
    // (the text of SVG icons) scales the default font by its point size, which a font sized in
    // pixels does not have.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dotsPerInch = screen ? screen->logicalDotsPerInchY() : 96;
    font.setPointSizeF(13 * 72 / (dotsPerInch > 0 ? dotsPerInch : 96));
    QGuiApplication::setFont(font);
}

} // namespace tarvello::platform
