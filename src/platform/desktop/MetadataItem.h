#pragma once

#include "platform/core/Date.h"
#include "platform/core/PropertyValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// Attribute names of the metadata index. Query texts and stored records use these names.
namespace MetadataAttributes {
inline constexpr std::string_view path = "kMDItemPath";
inline constexpr std::string_view displayName = "kMDItemDisplayName";
inline constexpr std::string_view fsName = "kMDItemFSName";
inline constexpr std::string_view lastUsedDate = "kMDItemLastUsedDate";
inline constexpr std::string_view contentChangeDate = "kMDItemFSContentChangeDate";
inline constexpr std::string_view contentType = "kMDItemContentType";
inline constexpr std::string_view contentTypeTree = "kMDItemContentTypeTree";
inline constexpr std::string_view textContent = "kMDItemTextContent";
} // namespace MetadataAttributes

// One file or folder as the metadata index knows it. Build it with `make` so that the folded
// names that name queries compare are computed once.
// Letters and digits of any script; everything else separates words.
constexpr bool isMetadataWordCharacter(char32_t character) {
    return character >= 0x80 || (character >= '0' && character <= '9') ||
           ((character | 0x20) >= 'a' && (character | 0x20) <= 'z');
}
// One bit per ASCII letter and digit; one shared bit for every other character.
constexpr std::uint64_t wordStartBit(char32_t character) {
    if ((character | 0x20) >= 'a' && (character | 0x20) <= 'z' && character < 0x80) {
        return std::uint64_t{1} << ((character | 0x20) - 'a');
    }
    if (character >= '0' && character <= '9') {
        return std::uint64_t{1} << (26 + (character - '0'));
    }
    return std::uint64_t{1} << 63;
}
std::uint64_t wordStartMask(std::u32string_view text);

struct MetadataItem {
    std::string path{};
    std::string displayName{}; // empty: none
    std::optional<Date> lastUsedDate{};
    std::optional<Date> contentChangeDate{};
    std::string contentType{}; // empty: none
    std::vector<std::string> contentTypeTree{};
    std::string textContent{}; // empty: none

    // Case- and diacritic-folded display name and file name, and the first characters of their
    // words (`wordStartBit`), which let a word-prefix query pass over most items at once.
    std::u32string foldedDisplayName{};
    std::u32string foldedFSName{};
    std::uint64_t displayNameWordStarts = 0;
    std::uint64_t fsNameWordStarts = 0;

    static MetadataItem make(MetadataItem item);
    // The same with the current locale's casing rule already looked up, for bulk builds.
    static MetadataItem make(MetadataItem item, bool turkicCasing);

    // The attribute's value: a text, a date or an array of texts; none when the item lacks it.
    std::optional<PropertyValue> attribute(std::string_view name) const;
};

} // namespace tarvello::platform
