#include "stash/StashItem.h"

namespace tarvello {

namespace {

std::int64_t byteLength(const std::string& text) {
    return static_cast<std::int64_t>(text.size());
}

} // namespace

std::int64_t StashItem::estimatedByteCount() const {
    struct Estimate {
        std::int64_t operator()(const StashItemPayload::FileURL& file) const {
            return byteLength(file.url.absoluteString());
        }
        std::int64_t operator()(const StashItemPayload::Link& link) const {
            return byteLength(link.url.absoluteString());
        }
        std::int64_t operator()(const StashItemPayload::Image& image) const {
            return image.data.size();
        }
        std::int64_t operator()(const StashItemPayload::RichText& text) const {
            return text.data.size() + byteLength(text.plainText);
        }
        std::int64_t operator()(const StashItemPayload::String& text) const {
            return byteLength(text.text);
        }
    };
    return std::visit(Estimate{}, payload.value);
}

std::vector<std::int64_t> estimatedByteCounts(const std::vector<StashItem>& items) {
    std::vector<std::int64_t> sizes;
    sizes.reserve(items.size());
    for (const auto& item : items) {
        sizes.push_back(item.estimatedByteCount());
    }
    return sizes;
}

} // namespace tarvello
