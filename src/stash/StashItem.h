#pragma once

#include "platform/fs/URL.h"
#include "platform/text/UUID.h"
#include "stash/StashIcon.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarvello {

// Bytes shared by every copy of an item, compared by content.
class StashData final {
public:
    explicit StashData(std::string bytes)
        : bytes_(std::make_shared<const std::string>(std::move(bytes))) {}
    explicit StashData(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}

    const std::string& bytes() const { return *bytes_; }
    std::int64_t size() const { return static_cast<std::int64_t>(bytes_->size()); }

    bool operator==(const StashData& other) const {
        return bytes_ == other.bytes_ || *bytes_ == *other.bytes_;
    }

private:
    std::shared_ptr<const std::string> bytes_;
};

// The content of an entry.
struct StashItemPayload {
    struct FileURL {
        platform::URL url;
        bool operator==(const FileURL&) const = default;
    };
    struct Link {
        platform::URL url;
        bool operator==(const Link&) const = default;
    };
    // Image data as read from the pasteboard.
    struct Image {
        StashData data;
        bool operator==(const Image&) const = default;
    };
    struct RichText {
        StashData data; // RTF
        std::string plainText;
        bool operator==(const RichText&) const = default;
    };
    // Plain text, also text recognised as code.
    struct String {
        std::string text;
        bool operator==(const String&) const = default;
    };

    std::variant<FileURL, Link, Image, RichText, String> value;

    static StashItemPayload fileURL(platform::URL url) { return {FileURL{std::move(url)}}; }
    static StashItemPayload url(platform::URL url) { return {Link{std::move(url)}}; }
    static StashItemPayload image(StashData data) { return {Image{std::move(data)}}; }
    static StashItemPayload image(std::string data) { return image(StashData(std::move(data))); }
    static StashItemPayload richText(StashData data, std::string plainText) {
        return {RichText{std::move(data), std::move(plainText)}};
    }
    static StashItemPayload richText(std::string data, std::string plainText) {
        return richText(StashData(std::move(data)), std::move(plainText));
    }
    static StashItemPayload string(std::string text) { return {String{std::move(text)}}; }

    template <class Case>
    const Case* as() const {
        return std::get_if<Case>(&value);
    }

    bool operator==(const StashItemPayload&) const = default;
};

// The application a content came from. The icon takes no part in equality.
struct StashSourceApplication {
    std::string displayName;
    std::optional<std::string> bundleIdentifier;
    std::optional<StashIcon> icon;

    bool operator==(const StashSourceApplication& other) const {
        return displayName == other.displayName && bundleIdentifier == other.bundleIdentifier;
    }
};

// One entry of the shelf or the clipboard history. The icon takes no part in equality.
struct StashItem {
    platform::UUID id;
    std::string title;
    std::optional<StashIcon> icon;
    StashItemPayload payload;
    std::optional<StashSourceApplication> sourceApplication;

    // What the entry counts against the stores' byte budgets.
    std::int64_t estimatedByteCount() const;

    bool operator==(const StashItem& other) const {
        return id == other.id && title == other.title && payload == other.payload &&
               sourceApplication == other.sourceApplication;
    }
};

// The estimates of a list, in its order, for the stores' budget selections.
std::vector<std::int64_t> estimatedByteCounts(const std::vector<StashItem>& items);

} // namespace tarvello
