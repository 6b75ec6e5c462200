#pragma once

#include "platform/desktop/Pasteboard.h"
#include "platform/desktop/Thumbnailer.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// A pasteboard the test writes as another application would: every write replaces the whole
// contents and moves the change count. Items hold any bytes under any type.
class SimulatedPasteboard final : public Pasteboard {
public:
    explicit SimulatedPasteboard(std::string name = generalPasteboardName)
        : name_(std::move(name)) {}

    static std::shared_ptr<SimulatedPasteboard> makeGeneral() {
        return std::make_shared<SimulatedPasteboard>();
    }
    static std::shared_ptr<SimulatedPasteboard> makeDrag(std::string name = "drag") {
        return std::make_shared<SimulatedPasteboard>(std::move(name));
    }

    std::string name() const override { return name_; }
    std::int64_t changeCount() const override { return changeCount_; }
    std::optional<std::vector<PasteboardItem>> items() const override;
    std::optional<PropertyValue> propertyList(const std::string& type) const override;

    // An outside write: these items (none: no item list) and property lists, and a new count.
    void write(std::optional<std::vector<PasteboardItem>> items,
               std::map<std::string, PropertyValue> propertyLists = {});
    bool writeString(const std::string& text) override;
    // This program's write of other data; refused while `setRefusesWrites` holds.
    bool writeData(const std::string& type, std::string bytes) override;
    bool writeItems(const std::vector<PasteboardItem>& items) override;
    void setRefusesWrites(bool refuses) { refusesWrites_ = refuses; }
    // Whether each write is announced, as an X11 clipboard's changes are; off by default.
    void setAnnouncesChanges(bool announces) { announcesChanges_ = announces; }
    bool announcesChanges() const override { return announcesChanges_; }
    // How often the contents were read; a poll between changes reads none.
    int itemReadCount() const { return itemReads_; }

private:
    std::string name_;
    std::int64_t changeCount_ = 1;
    std::optional<std::vector<PasteboardItem>> items_ = std::vector<PasteboardItem>{};
    std::map<std::string, PropertyValue> propertyLists_;
    mutable int itemReads_ = 0;
    bool refusesWrites_ = false;
    bool announcesChanges_ = false;
};

// Thumbnails of made-up image data: `imageData` writes a marked header with the picture's size,
// padded to any length; anything else cannot be decoded.
class SimulatedThumbnailer final : public Thumbnailer {
public:
    static std::string imageData(int pixelWidth, int pixelHeight, std::size_t totalBytes = 64);

    std::optional<Thumbnail> makeThumbnail(const std::string& data, int maximumPixelSize) override;
    int callCount() const { return calls_; }

private:
    int calls_ = 0;
};

} // namespace tarvello::platform
