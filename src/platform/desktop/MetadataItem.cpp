#include "platform/desktop/MetadataItem.h"

#include "platform/fs/Paths.h"
#include "platform/text/CurrentLocale.h"
#include "platform/text/Folding.h"
#include "platform/text/UTF8.h"

#include <algorithm>

namespace tarvello::platform {

namespace {

std::u32string foldedName(std::string_view text, bool turkicCasing) {
    // Most names are ASCII, where folding is lower-casing unless the dotless i is in play.
    const bool isASCII = std::all_of(text.begin(), text.end(), [](char byte) {
        return static_cast<unsigned char>(byte) < 0x80;
    });
    if (isASCII && !turkicCasing) {
        std::u32string folded(text.size(), U'\0');
        std::transform(text.begin(), text.end(), folded.begin(), [](char byte) {
            return static_cast<char32_t>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
        });
        return folded;
    }
    return decodeUTF8(
        folding(text, FoldingOptions::caseInsensitive | FoldingOptions::diacriticInsensitive));
}

std::optional<PropertyValue> textValue(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    return PropertyValue(text);
}

} // namespace

std::uint64_t wordStartMask(std::u32string_view text) {
    std::uint64_t mask = 0;
    bool previousIsWord = false;
    for (char32_t character : text) {
        const bool isWord = isMetadataWordCharacter(character);
        if (isWord && !previousIsWord) {
            mask |= wordStartBit(character);
        }
        previousIsWord = isWord;
    }
    return mask;
}

MetadataItem MetadataItem::make(MetadataItem item) {
    return make(std::move(item), usesTurkicCasing(currentLocaleIdentifier()));
}

MetadataItem MetadataItem::make(MetadataItem item, bool turkicCasing) {
    item.foldedDisplayName = foldedName(item.displayName, turkicCasing);
    item.foldedFSName = foldedName(lastPathComponent(item.path), turkicCasing);
    item.displayNameWordStarts = wordStartMask(item.foldedDisplayName);
    item.fsNameWordStarts = wordStartMask(item.foldedFSName);
    return item;
}

std::optional<PropertyValue> MetadataItem::attribute(std::string_view name) const {
    namespace Names = MetadataAttributes;
    if (name == Names::path) {
        return textValue(path);
    }
    if (name == Names::displayName) {
        return textValue(displayName);
    }
    if (name == Names::fsName) {
        return textValue(lastPathComponent(path));
    }
    if (name == Names::lastUsedDate) {
        return lastUsedDate ? std::optional<PropertyValue>(*lastUsedDate) : std::nullopt;
    }
    if (name == Names::contentChangeDate) {
        return contentChangeDate ? std::optional<PropertyValue>(*contentChangeDate) : std::nullopt;
    }
    if (name == Names::contentType) {
        return textValue(contentType);
    }
    if (name == Names::contentTypeTree) {
        if (contentTypeTree.empty()) {
            return std::nullopt;
        }
        return PropertyValue(PropertyArray(contentTypeTree.begin(), contentTypeTree.end()));
    }
    if (name == Names::textContent) {
        return textValue(textContent);
    }
    return std::nullopt;
}

} // namespace tarvello::platform
