#include "platform/desktop/WindowServer.h"

#include "platform/desktop/Desktop.h"

namespace tarvello::platform {

namespace {

std::optional<double> numberValue(const PropertyDictionary& dictionary, const char* key) {
    auto it = dictionary.find(key);
    if (it == dictionary.end()) {
        return std::nullopt;
    }
    if (auto* integer = it->second.get<std::int64_t>()) {
        return static_cast<double>(*integer);
    }
    if (auto* real = it->second.get<double>()) {
        return *real;
    }
    return std::nullopt;
}

} // namespace

PropertyValue boundsDictionary(const DesktopRect& rect) {
    return PropertyDictionary{
        {"X", rect.x}, {"Y", rect.y}, {"Width", rect.width}, {"Height", rect.height}};
}

std::optional<DesktopRect> rectFromBoundsDictionary(const PropertyValue& value) {
    auto* dictionary = value.get<PropertyDictionary>();
    if (!dictionary) {
        return std::nullopt;
    }
    auto x = numberValue(*dictionary, "X");
    auto y = numberValue(*dictionary, "Y");
    auto width = numberValue(*dictionary, "Width");
    auto height = numberValue(*dictionary, "Height");
    if (!x || !y || !width || !height) {
        return std::nullopt;
    }
    return DesktopRect{*x, *y, *width, *height};
}

WindowServer& WindowServer::current() {
    return Desktop::current().windowServer();
}

} // namespace tarvello::platform
