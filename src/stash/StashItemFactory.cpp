#include "stash/StashItemFactory.h"

#include "foundation/DisplayText.h"
#include "foundation/LinkURLs.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/Thumbnailer.h"
#include "platform/fs/Paths.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Trimming.h"
#include "platform/text/UTF8.h"
#include "stash/StashSourceApplicationTracker.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

namespace tarvello {

namespace {

namespace Limits = StashItemLimits;
namespace Types = platform::PasteboardTypes;

std::string lowercased(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    return result;
}

bool containsAny(std::string_view text, std::initializer_list<std::string_view> fragments) {
    return std::any_of(fragments.begin(), fragments.end(), [&](std::string_view fragment) {
        return text.find(fragment) != std::string_view::npos;
    });
}

bool hasSourceCodeType(const std::vector<platform::PasteboardItem>& items) {
    for (const auto& item : items) {
        for (const auto& type : item.types()) {
            if (containsAny(lowercased(type), {"source-code", "sourcecode", "xcode"})) {
                return true;
            }
        }
    }
    return false;
}

bool namesCodeFont(const std::string& rtf) {
    auto head = std::string_view(rtf).substr(0, Limits::codeFontSearchBytes);
    if (!platform::isValidUTF8(head)) {
        return false;
    }
    return containsAny(lowercased(head), {"menlo", "monaco", "sfmono", "sourcecodepro"});
}

std::string titleOf(const std::string& text, const char* fallback) {
    return sanitizedDisplayText(text, Limits::maximumTitleCharacters).value_or(fallback);
}

struct Reading {
    bool usesGenericFileIcons = false;
    bool hasCodeHint = false;
    std::optional<StashSourceApplication> source;
};

StashItem makeItem(std::string title, StashIcon icon, StashItemPayload payload,
                   const Reading& reading) {
    return StashItem{platform::UUID::random(), std::move(title), std::move(icon),
                     std::move(payload), reading.source};
}

// A file's name may be any bytes and any length: its title is shown as UTF-8, cut like others.
StashItem makeFileItem(const platform::URL& url, const Reading& reading) {
    auto path = url.path();
    auto icon = reading.usesGenericFileIcons ? StashIcon::symbol("doc") : StashIcon::fileIcon(path);
    auto name = platform::validUTF8(platform::lastPathComponent(path));
    auto title = std::string(platform::prefixGraphemes(name, Limits::maximumTitleCharacters));
    return makeItem(std::move(title), std::move(icon), StashItemPayload::fileURL(url), reading);
}

std::optional<StashItem> makeFileItem(const platform::PasteboardItem& item,
                                      const Reading& reading) {
    auto text = item.string(Types::fileURL);
    auto url = text ? platform::URL::parse(*text) : std::nullopt;
    if (!url || !url->isFileURL()) {
        return std::nullopt;
    }
    return makeFileItem(*url, reading);
}

std::optional<StashItem> makeLinkItem(const platform::PasteboardItem& item,
                                      const Reading& reading) {
    auto text = item.string(Types::url);
    auto url = text ? platform::URL::parse(*text) : std::nullopt;
    if (!url || !isWebLinkURL(*url)) {
        return std::nullopt;
    }
    // A host may carry percent-escaped bytes that are no UTF-8.
    auto host = platform::validUTF8(url->host().value_or(""));
    auto title = std::string(platform::prefixGraphemes(host, Limits::maximumTitleCharacters));
    return makeItem(std::move(title), StashIcon::symbol("link"), StashItemPayload::url(*url),
                    reading);
}

std::optional<StashItem> makeImageItem(const platform::PasteboardItem& item,
                                       const Reading& reading) {
    auto data = item.data(Types::tiff);
    if (!data || static_cast<std::int64_t>(data->size()) > Limits::maximumImageBytes) {
        return std::nullopt;
    }
    auto thumbnail =
        platform::Thumbnailer::current().makeThumbnail(*data, Limits::thumbnailPixelSize);
    if (!thumbnail) {
        return std::nullopt;
    }
    return makeItem("Image", StashIcon::thumbnailImage(std::move(*thumbnail)),
                    StashItemPayload::image(StashData(std::move(data))), reading);
}

std::optional<StashItem> makeTextItem(const platform::PasteboardItem& item,
                                      const Reading& reading) {
    auto rtf = item.data(Types::rtf);
    auto string = item.string(Types::string);
    if (!string) {
        return std::nullopt;
    }
    auto text = std::string(platform::prefixGraphemes(
        platform::trimmingWhitespaceAndNewlines(*string), Limits::maximumTextCharacters));
    if (text.empty()) {
        return std::nullopt;
    }
    bool isCode =
        reading.hasCodeHint ||
        (reading.source && isCodeEditorBundleIdentifier(reading.source->bundleIdentifier)) ||
        (rtf && namesCodeFont(*rtf));
    if (isCode) {
        auto title = titleOf(text, "Code");
        return makeItem(std::move(title), StashIcon::symbol("curlybraces", "text.alignleft"),
                        StashItemPayload::string(std::move(text)), reading);
    }
    if (rtf && static_cast<std::int64_t>(rtf->size()) <= Limits::maximumRichTextBytes) {
        auto title = titleOf(text, "Rich Text");
        return makeItem(std::move(title), StashIcon::symbol("doc.richtext"),
                        StashItemPayload::richText(StashData(std::move(rtf)), std::move(text)),
                        reading);
    }
    auto title = titleOf(text, "Text");
    return makeItem(std::move(title), StashIcon::symbol("text.alignleft"),
                    StashItemPayload::string(std::move(text)), reading);
}

std::optional<StashItem> makeItem(const platform::PasteboardItem& item, const Reading& reading) {
    if (auto file = makeFileItem(item, reading)) {
        return file;
    }
    if (auto link = makeLinkItem(item, reading)) {
        return link;
    }
    if (auto image = makeImageItem(item, reading)) {
        return image;
    }
    return makeTextItem(item, reading);
}

// Appends the item when it fits into what is left of the read's budget.
class BudgetedList final {
public:
    void append(StashItem item) {
        auto size = item.estimatedByteCount();
        if (size > Limits::maximumBytes - total_) {
            return;
        }
        total_ += size;
        items_.push_back(std::move(item));
    }
    bool isFull() const { return items_.size() >= Limits::maximumItems; }
    bool holdsFile(const std::string& path) const {
        return std::any_of(items_.begin(), items_.end(), [&](const StashItem& item) {
            auto file = item.payload.as<StashItemPayload::FileURL>();
            return file && platform::standardizedPath(file->url.path()) == path;
        });
    }
    std::vector<StashItem> take() { return std::move(items_); }

private:
    std::vector<StashItem> items_;
    std::int64_t total_ = 0;
};

std::vector<platform::URL> legacyFileURLs(const platform::Pasteboard& pasteboard) {
    auto list = pasteboard.propertyList(Types::legacyFilenames);
    auto paths = list ? list->get<platform::PropertyArray>() : nullptr;
    if (!paths) {
        return {};
    }
    std::vector<platform::URL> urls;
    for (const auto& path : *paths) {
        auto text = path.get<std::string>();
        if (!text) {
            return {}; // not a list of paths at all
        }
        // A relative or empty path would name something in our own working folder.
        if (!text->empty() && text->front() == '/') {
            urls.push_back(platform::URL::fileURL(platform::validUTF8(*text)));
        }
    }
    return limitedFileURLs(urls);
}

} // namespace

bool isCodeEditorBundleIdentifier(const std::optional<std::string>& bundleIdentifier) {
    static const std::set<std::string, std::less<>> codeEditors{
        "app.bluedit",
        "com.apple.dt.xcode",
        "com.barebones.bbedit",
        "com.github.atom",
        "com.macromates.textmate",
        "com.microsoft.vscode",
        "com.microsoft.vscode-insiders",
        "com.panic.nova",
        "com.sublimetext.3",
        "com.sublimetext.4",
        "dev.zed.zed",
        "org.vim.macvim",
    };
    if (!bundleIdentifier) {
        return false;
    }
    auto identifier = lowercased(*bundleIdentifier);
    return codeEditors.contains(identifier) || identifier.starts_with("com.jetbrains.");
}

std::vector<StashItem> makeStashItemsFromPasteboard(const platform::Pasteboard& pasteboard,
                                                    bool resolvesSourceApplication,
                                                    bool usesGenericFileIcons) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto items = pasteboard.items().value_or(std::vector<platform::PasteboardItem>{});
    if (items.size() > Limits::maximumItems) {
        items.resize(Limits::maximumItems);
    }
    Reading reading{usesGenericFileIcons, hasSourceCodeType(items), std::nullopt};
    if (resolvesSourceApplication) {
        reading.source =
            StashSourceApplicationTracker::shared().sourceApplicationForPasteboard(pasteboard);
    }

    BudgetedList list;
    for (const auto& item : items) {
        if (auto made = makeItem(item, reading)) {
            list.append(std::move(*made));
        }
    }
    for (const auto& url : legacyFileURLs(pasteboard)) {
        if (list.isFull()) {
            break;
        }
        if (!list.holdsFile(platform::standardizedPath(url.path()))) {
            list.append(makeFileItem(url, reading));
        }
    }
    return list.take();
}

} // namespace tarvello
