#include "platform/desktop/MimePasteboardItems.h"

#include "platform/fs/URL.h"

#include <algorithm>

namespace tarvello::platform {

namespace {

const MimeRepresentation* firstOffered(const std::vector<MimeRepresentation>& offered,
                                       std::initializer_list<std::string_view> mimeTypes) {
    for (auto mimeType : mimeTypes) {
        auto found = std::find_if(offered.begin(), offered.end(), [&](const auto& representation) {
            return representation.mimeType == mimeType;
        });
        if (found != offered.end()) {
            return &*found;
        }
    }
    return nullptr;
}

std::string_view trimmed(std::string_view line) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!line.empty() && isSpace(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && isSpace(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

// One item per URL of the list; comment lines and text that is no URL are skipped.
std::vector<PasteboardItem> uriListItems(std::string_view list) {
    std::vector<PasteboardItem> items;
    while (!list.empty()) {
        auto end = list.find('\n');
        auto line = trimmed(list.substr(0, end));
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        auto url = URL::parse(line);
        if (!url || !url->scheme()) {
            continue;
        }
        PasteboardItem item;
        if (url->isFileURL()) {
            item.add(PasteboardTypes::fileURL, url->absoluteString());
        } else {
            item.add(PasteboardTypes::url, url->absoluteString());
            item.add(PasteboardTypes::string, url->absoluteString());
        }
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

// The tables below are never destroyed: a clipboard read may still be on its thread while the
// program's end runs the destructors of statics.
std::optional<std::string> mimeTypeForPasteboardType(const std::string& type) {
    static const auto& types = *new std::vector<std::pair<std::string, std::string>>{
        {PasteboardTypes::png, "image/png"},
        {PasteboardTypes::tiff, "image/tiff"},
        {PasteboardTypes::string, "text/plain;charset=utf-8"},
        {PasteboardTypes::rtf, "text/rtf"},
        {PasteboardTypes::fileURL, "text/uri-list"},
        {PasteboardTypes::launcherSidebarReorder,
         "application/x-co.morvane.tarvello.launcher-sidebar-reorder"}};
    for (const auto& [pasteboardType, mimeType] : types) {
        if (pasteboardType == type) {
            return mimeType;
        }
    }
    return std::nullopt;
}

const std::vector<std::vector<std::string>>& pasteboardMimeTypeChoices() {
    static const auto& choices =
        *new std::vector<std::vector<std::string>>{{"text/uri-list"},
                                                   {"text/plain;charset=utf-8", "text/plain"},
                                                   {"text/rtf", "application/rtf"},
                                                   {"image/tiff", "image/png"}};
    return choices;
}

// The Stash keeps 8,192 characters of text (after trimming the whitespace around it), 4 MB of
// rich text, 20 MB of an image and 24 items of a list of URLs.
std::int64_t maximumMimeOfferBytes(const std::string& mimeType) {
    constexpr std::int64_t megabyte = 1'048'576;
    if (mimeType.rfind("image/", 0) == 0) {
        return 21 * megabyte;
    }
    if (mimeType == "text/rtf" || mimeType == "application/rtf") {
        return 5 * megabyte;
    }
    return megabyte;
}

std::vector<PasteboardItem>
pasteboardItemsFromMime(const std::vector<MimeRepresentation>& offered) {
    std::vector<PasteboardItem> items;
    if (auto list = firstOffered(offered, {"text/uri-list"})) {
        items = uriListItems(list->bytes);
    }
    PasteboardItem extras;
    if (auto text = firstOffered(offered, {"text/plain;charset=utf-8", "text/plain"})) {
        extras.add(PasteboardTypes::string, text->bytes);
    }
    if (auto rtf = firstOffered(offered, {"text/rtf", "application/rtf"})) {
        extras.add(PasteboardTypes::rtf, rtf->bytes);
    }
    // Linux programs offer PNG where others offer TIFF; the image item keeps what was offered.
    if (auto image = firstOffered(offered, {"image/tiff", "image/png"})) {
        extras.add(PasteboardTypes::tiff, image->bytes);
    }
    if (extras.empty()) {
        return items;
    }
    if (items.empty()) {
        items.push_back(std::move(extras));
        return items;
    }
    // The offered text stands before the URL's own text, so it is what a reader finds first.
    for (const auto& [type, bytes] : items.front().representations()) {
        extras.add(type, bytes);
    }
    items.front() = std::move(extras);
    return items;
}

} // namespace tarvello::platform
