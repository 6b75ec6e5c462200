#include "platform/desktop/Pasteboard.h"

#include "platform/text/UTF8.h"

#include <stdexcept>

namespace tarvello::platform {

PasteboardItem::PasteboardItem(std::vector<std::pair<std::string, std::string>> representations) {
    for (auto& [type, bytes] : representations) {
        add(std::move(type), std::move(bytes));
    }
}

void PasteboardItem::add(std::string type, std::string bytes) {
    representations_.emplace_back(std::move(type),
                                  std::make_shared<const std::string>(std::move(bytes)));
}

std::vector<std::string> PasteboardItem::types() const {
    std::vector<std::string> types;
    for (const auto& [type, bytes] : representations_) {
        types.push_back(type);
    }
    return types;
}

PasteboardItem::Bytes PasteboardItem::data(const std::string& type) const {
    for (const auto& [candidate, bytes] : representations_) {
        if (candidate == type) {
            return bytes;
        }
    }
    return nullptr;
}

std::optional<std::string> PasteboardItem::string(const std::string& type) const {
    auto bytes = data(type);
    if (!bytes) {
        return std::nullopt;
    }
    return validUTF8(*bytes);
}

Pasteboard& Pasteboard::general() {
    return serviceSlot().get();
}

ServiceSlot<Pasteboard>& Pasteboard::serviceSlot() {
    static ServiceSlot<Pasteboard> instance([]() -> std::shared_ptr<Pasteboard> {
        throw std::logic_error("no pasteboard is installed");
    });
    return instance;
}

} // namespace tarvello::platform
