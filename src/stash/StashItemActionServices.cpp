#include "stash/StashItemActionServices.h"

#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTaps.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/InputEvent.h"

namespace tarvello {

namespace {

constexpr std::int64_t ansiVKeyCode = 9;

} // namespace

platform::PasteboardItem stashPasteboardItem(const StashItem& stashItem) {
    namespace Types = platform::PasteboardTypes;
    const auto& payload = stashItem.payload;
    platform::PasteboardItem item;
    if (const auto* file = payload.as<StashItemPayload::FileURL>()) {
        item.add(Types::fileURL, file->url.absoluteString());
    } else if (const auto* link = payload.as<StashItemPayload::Link>()) {
        item.add(Types::string, link->url.absoluteString());
        item.add(Types::url, link->url.absoluteString());
    } else if (const auto* image = payload.as<StashItemPayload::Image>()) {
        item.add(Types::tiff, image->data.bytes());
    } else if (const auto* rich = payload.as<StashItemPayload::RichText>()) {
        item.add(Types::rtf, rich->data.bytes());
        item.add(Types::string, rich->plainText);
    } else if (const auto* text = payload.as<StashItemPayload::String>()) {
        item.add(Types::string, text->text);
    }
    return item;
}

StashItemActionServices& StashItemActionServices::current() {
    return serviceSlot().get();
}

platform::ServiceSlot<StashItemActionServices>& StashItemActionServices::serviceSlot() {
    static platform::ServiceSlot<StashItemActionServices> instance(
        [] { return std::make_shared<StashItemActionServices>(); });
    return instance;
}

bool writeStashItemToPasteboard(const StashItem& item, platform::Pasteboard& pasteboard) {
    return pasteboard.writeItems({stashPasteboardItem(item)});
}

bool postPasteKeystroke() {
    auto& poster = platform::EventPoster::current();
    if (!poster.createEventSource()) {
        return false;
    }
    platform::InputEvent down;
    down.type = platform::EventType::keyDown;
    down.keyCode = ansiVKeyCode;
    down.flags = platform::EventFlag::command;
    auto up = down;
    up.type = platform::EventType::keyUp;
    poster.postEvent(down);
    poster.postEvent(up);
    return true;
}

} // namespace tarvello
