#pragma once

namespace tarvello::platform {

// The two looks the window toolkit draws in.
enum class Appearance { light, dark };

// Components from 0 to 1, not premultiplied.
struct RGBAColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const RGBAColor&) const = default;
};

// A colour with one variant for each appearance; a fixed colour has two equal variants.
struct DynamicColor {
    RGBAColor light;
    RGBAColor dark;

    static DynamicColor fixed(RGBAColor color) { return {color, color}; }
    RGBAColor resolved(Appearance appearance) const {
        return appearance == Appearance::dark ? dark : light;
    }

    bool operator==(const DynamicColor&) const = default;
};

// `color` with its alpha replaced in both appearances.
inline DynamicColor withAlphaComponent(const DynamicColor& color, double alpha) {
    auto light = color.light;
    auto dark = color.dark;
    light.alpha = alpha;
    dark.alpha = alpha;
    return {light, dark};
}

// `from` moved `fraction` of the way toward `to`, every component (alpha too) alike.
inline RGBAColor blendedColor(const RGBAColor& from, double fraction, const RGBAColor& to) {
    auto mix = [&](double a, double b) { return a * (1 - fraction) + b * fraction; };
    return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue),
            mix(from.alpha, to.alpha)};
}

} // namespace tarvello::platform
