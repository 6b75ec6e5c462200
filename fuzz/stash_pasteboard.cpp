// Clipboard and drop data from other programs, mapped to pasteboard items and read into Stash
// items. Sections are separated by NUL bytes; a section's first byte picks its MIME type.

#include "FuzzEnvironment.h"
#include "FuzzSupport.h"
#include "platform/desktop/MimePasteboardItems.h"
#include "platform/sim/SimulatedPasteboard.h"
#include "platform/text/Graphemes.h"
#include "platform/text/UTF8.h"
#include "stash/StashItemFactory.h"

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::fuzz::require;

namespace {

// Every type read, in the order of the choices, so that a seed's first byte keeps its type.
const std::vector<std::string>& offeredTypes() {
    static const auto types = [] {
        std::vector<std::string> all;
        for (const auto& choice : pasteboardMimeTypeChoices()) {
            all.insert(all.end(), choice.begin(), choice.end());
        }
        return all;
    }();
    return types;
}

std::vector<MimeRepresentation> sections(std::string_view input) {
    const auto& types = offeredTypes();
    std::vector<MimeRepresentation> offered;
    while (!input.empty()) {
        auto end = input.find('\0');
        auto section = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        if (!section.empty()) {
            auto type = types[static_cast<unsigned char>(section.front()) % types.size()];
            offered.push_back({type, std::string(section.substr(1))});
        }
    }
    return offered;
}

void checkItem(const StashItem& item) {
    require(isValidUTF8(item.title), "titles are valid UTF-8");
    require(graphemeCount(item.title) <= StashItemLimits::maximumTitleCharacters,
            "titles have at most 160 characters");
    if (auto text = item.payload.as<StashItemPayload::String>()) {
        require(isValidUTF8(text->text) && !text->text.empty(), "text is valid and not empty");
        require(graphemeCount(text->text) <= StashItemLimits::maximumTextCharacters,
                "text has at most 8,192 characters");
    }
    if (auto image = item.payload.as<StashItemPayload::Image>()) {
        require(image->data.size() <= StashItemLimits::maximumImageBytes, "images fit 20 MiB");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvello::fuzz::environment();
    static auto thumbnailer = [] {
        auto installed = std::make_shared<SimulatedThumbnailer>();
        Thumbnailer::serviceSlot().replace(installed);
        return installed;
    }();
    auto items = pasteboardItemsFromMime(sections(tarvello::fuzz::textOf(data, size)));
    for (const auto& item : items) {
        require(!item.empty(), "no empty pasteboard item");
        for (const auto& type : item.types()) {
            require(isValidUTF8(*item.string(type)), "strings are valid UTF-8");
        }
    }
    SimulatedPasteboard pasteboard;
    pasteboard.write(items);
    auto stashItems = makeStashItemsFromPasteboard(pasteboard, false, size > 0 && data[0] % 2 == 0);
    require(stashItems.size() <= std::min(items.size(), StashItemLimits::maximumItems),
            "at most one Stash item per pasteboard item, and 24");
    std::int64_t total = 0;
    for (const auto& item : stashItems) {
        checkItem(item);
        total += item.estimatedByteCount();
    }
    require(total <= StashItemLimits::maximumBytes, "a read holds at most 64 MiB");
    return 0;
}
