#include "platform/sim/SimulatedPasteboard.h"

#include "platform/core/NotificationCenter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tarvello::platform {

namespace {

constexpr std::string_view imageMarker = "SIMIMAGE ";

} // namespace

std::optional<std::vector<PasteboardItem>> SimulatedPasteboard::items() const {
    ++itemReads_;
    return items_;
}

std::optional<PropertyValue> SimulatedPasteboard::propertyList(const std::string& type) const {
    auto found = propertyLists_.find(type);
    if (found == propertyLists_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void SimulatedPasteboard::write(std::optional<std::vector<PasteboardItem>> items,
                                std::map<std::string, PropertyValue> propertyLists) {
    items_ = std::move(items);
    propertyLists_ = std::move(propertyLists);
    ++changeCount_;
    if (announcesChanges_) {
        NotificationCenter::defaultCenter().post(pasteboardChangeCountDidChange,
                                                 static_cast<const Pasteboard*>(this));
    }
}

bool SimulatedPasteboard::writeData(const std::string& type, std::string bytes) {
    if (refusesWrites_) {
        return false;
    }
    write(std::vector{PasteboardItem({{type, std::move(bytes)}})});
    return true;
}

bool SimulatedPasteboard::writeItems(const std::vector<PasteboardItem>& items) {
    if (refusesWrites_ || items.empty()) {
        return false;
    }
    write(items);
    return true;
}

bool SimulatedPasteboard::writeString(const std::string& text) {
    write(std::vector{PasteboardItem({{PasteboardTypes::string, text}})});
    return true;
}

std::string SimulatedThumbnailer::imageData(int pixelWidth, int pixelHeight,
                                            std::size_t totalBytes) {
    auto data = std::string(imageMarker) + std::to_string(pixelWidth) + " " +
                std::to_string(pixelHeight) + " ";
    data.resize(std::max(totalBytes, data.size()), 'x');
    return data;
}

std::optional<Thumbnail> SimulatedThumbnailer::makeThumbnail(const std::string& data,
                                                             int maximumPixelSize) {
    ++calls_;
    if (!data.starts_with(imageMarker)) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    const char* end = data.data() + data.size();
    auto first = std::from_chars(data.data() + imageMarker.size(), end, width);
    if (first.ec != std::errc() || first.ptr == end) {
        return std::nullopt;
    }
    auto second = std::from_chars(first.ptr + 1, end, height);
    if (second.ec != std::errc() || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    double scale = std::min(1.0, static_cast<double>(maximumPixelSize) / std::max(width, height));
    return Thumbnail{"thumbnail", std::max(1, static_cast<int>(std::lround(width * scale))),
                     std::max(1, static_cast<int>(std::lround(height * scale)))};
}

} // namespace tarvello::platform
