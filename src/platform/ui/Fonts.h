#pragma once

#include <QFont>
#include <QString>

#include <string>

namespace tarvello::platform {

// Linux stand-ins for the desktop's font families, all from the packages scripts/setup
// installs: the system font and its rounded design are Inter (no rounded face is installed),
// the monospaced font is JetBrains Mono.
inline constexpr const char* systemFontFamily = "Inter";
inline constexpr const char* roundedFontFamily = "Inter";
inline constexpr const char* monospacedFontFamily = "JetBrains Mono";

enum class FontDesign { standard, rounded, monospaced };
enum class FontWeight { regular, medium, semibold, bold };

// A font as the views ask for it. Sizes are in points, and one point is one device-independent
// pixel, as on screen.
struct FontSpec {
    FontDesign design = FontDesign::standard;
    FontWeight weight = FontWeight::regular;
    double pointSize = 13;
    // Digits of equal width (the system font's tabular figures), so counts do not jitter.
    bool monospacedDigits = false;

    // Names the face and its variant, e.g. "Inter-Bold" or "Inter-Bold-MonospacedDigits".
    std::string name() const;
    bool operator==(const FontSpec&) const = default;
};

FontSpec systemFont(double pointSize, FontWeight weight = FontWeight::regular);
FontSpec roundedSystemFont(double pointSize, FontWeight weight = FontWeight::regular);
FontSpec monospacedDigitSystemFont(double pointSize, FontWeight weight = FontWeight::regular);
FontSpec monospacedSystemFont(double pointSize, FontWeight weight = FontWeight::regular);

QString fontFamily(FontDesign design);
// The QFont of `request` for Qt's own text widgets. Qt sizes such fonts in whole pixels, so the
// size is rounded; `TextLine` keeps the fraction.
QFont qFont(const FontSpec& request);
// The face of `request` at `pixelSize`, unhinted so that advances scale exactly with the size.
QFont qFont(const FontSpec& request, int pixelSize);

// Makes the 13-point system font the application's default, the font of every standard widget
// (fields, pop-ups, buttons, menus) that names none of its own; the toolkit's own default is
// the desktop's sans face, which no view of ours is drawn in.
void useSystemFontByDefault();

} // namespace tarvello::platform
