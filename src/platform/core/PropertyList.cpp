#include "platform/core/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <variant>

namespace tarvello::platform {

namespace {

struct NodeDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

struct MallocDeleter {
    void operator()(void* memory) const { std::free(memory); }
};
using MallocText = std::unique_ptr<char, MallocDeleter>;

// Length of the UTF-8 sequence starting at `text[index]`, or 0 when it is not well formed
// (overlong forms, surrogates and code points beyond U+10FFFF included).
std::size_t utf8SequenceLength(std::string_view text, std::size_t index) {
    auto byte = [&](std::size_t offset) -> unsigned {
        return index + offset < text.size() ? static_cast<unsigned char>(text[index + offset]) : 0u;
    };
    auto continuation = [&](std::size_t offset) { return (byte(offset) & 0xC0u) == 0x80u; };
    unsigned lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return continuation(1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return byte(1) >= low && byte(1) <= high && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return byte(1) >= low && byte(1) <= high && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

bool isStorableText(std::string_view text) {
    for (std::size_t index = 0; index < text.size();) {
        auto length = utf8SequenceLength(text, index);
        if (length == 0 || text[index] == '\0') {
            return false;
        }
        index += length;
    }
    return true;
}

// Foreign binary files may carry stray bytes in texts; they read as U+FFFD so the value can be
// written back.
std::string repairedText(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t index = 0; index < text.size();) {
        auto length = utf8SequenceLength(text, index);
        if (length == 0) {
            result.append("\xEF\xBF\xBD");
            index += 1;
        } else {
            result.append(text.substr(index, length));
            index += length;
        }
    }
    return result;
}

// The library builds dates from 32-bit seconds and whole microseconds, but a binary file holds
// the exact double: a one-object file carrying it gives a node that keeps every bit ("bplist00",
// marker 0x33 and the big-endian double at offset 8, a one-entry offset table, the trailer).
plist_t exactDateNode(double seconds) {
    std::array<char, 50> file{'b', 'p', 'l', 'i', 's', 't', '0', '0', '\x33'};
    auto bits = std::bit_cast<std::uint64_t>(seconds);
    for (std::size_t index = 0; index < 8; ++index) {
        file[9 + index] = static_cast<char>(bits >> (56 - 8 * index));
    }
    file[17] = 8;       // where the one object starts
    file[18 + 6] = 1;   // offsets are one byte
    file[18 + 7] = 1;   // object references are one byte
    file[18 + 15] = 1;  // one object
    file[18 + 31] = 17; // where the offset table starts
    plist_t node = nullptr;
    plist_from_bin(file.data(), static_cast<std::uint32_t>(file.size()), &node);
    if (node && plist_get_node_type(node) != PLIST_DATE) {
        plist_free(node);
        return nullptr;
    }
    return node;
}

constexpr double firstXmlSecond = std::numeric_limits<std::int32_t>::min();
constexpr double lastXmlSecond = std::numeric_limits<std::int32_t>::max();

// XML keeps whole seconds, and the library writes an empty date (read back as 1970) for one it
// cannot print, so XML dates are held to the 32-bit range it prints and reads faithfully.
plist_t wholeSecondDateNode(double seconds) {
    seconds = std::isnan(seconds) ? 0 : std::clamp(seconds, firstXmlSecond, lastXmlSecond);
    return plist_new_date(static_cast<std::int32_t>(std::floor(seconds)), 0);
}

plist_t makeDate(Date date, PropertyList::Format format) {
    double seconds = date.secondsSinceReferenceDate;
    if (format == PropertyList::Format::binary) {
        if (plist_t node = exactDateNode(seconds)) {
            return node;
        }
    }
    return wholeSecondDateNode(seconds);
}

std::string xmlOf(plist_t node) {
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(node, &raw, &length);
    std::string text = raw ? std::string(raw, length) : std::string();
    plist_to_xml_free(raw);
    return text;
}

// The date getter saturates outside 32-bit seconds; the XML form still carries the true second.
std::optional<Date> dateFromXml(plist_t node) {
    auto xml = xmlOf(node);
    auto start = xml.find("<date>");
    if (start == std::string::npos) {
        return std::nullopt;
    }
    std::tm parts{};
    if (!strptime(xml.c_str() + start + 6, "%Y-%m-%dT%H:%M:%SZ", &parts)) {
        return std::nullopt;
    }
    return Date::fromUnixTime(static_cast<double>(timegm(&parts)));
}

// The node's seconds as the file holds them, from the date's own binary form ("bplist00", then
// marker 0x33 and a big-endian double). The getter below truncates to whole microseconds, so a
// date drifts by one at each save, and it loses the sign within the second before the
// reference date.
std::optional<double> exactDateSeconds(plist_t node) {
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &raw, &length);
    std::unique_ptr<char, void (*)(char*)> owned(raw,
                                                 [](char* bytes) { plist_to_bin_free(bytes); });
    constexpr std::size_t objectOffset = 8;
    if (!raw || length < objectOffset + 9 ||
        static_cast<unsigned char>(raw[objectOffset]) != 0x33) {
        return std::nullopt;
    }
    std::uint64_t bits = 0;
    for (std::size_t index = 1; index <= 8; ++index) {
        bits = (bits << 8) | static_cast<unsigned char>(raw[objectOffset + index]);
    }
    return std::bit_cast<double>(bits);
}

Date readDate(plist_t node) {
    if (auto exact = exactDateSeconds(node)) {
        return Date{*exact};
    }
    std::int32_t seconds = 0;
    std::int32_t micro = 0;
    plist_get_date_val(node, &seconds, &micro);
    if (seconds == std::numeric_limits<std::int32_t>::min() && micro == 0) {
        if (auto exact = dateFromXml(node)) {
            return *exact;
        }
    }
    // The getter splits by truncation and reports the fraction unsigned. (A date less than one
    // second before the reference date therefore reads as its mirror image after it.)
    double fraction = micro / 1e6;
    return Date{seconds < 0 ? seconds - fraction : seconds + fraction};
}

// Integers are unsigned 64-bit in the library. Past INT64_MAX the bits mean either a negative
// number or a 128-bit file value cut to 64 bits; only the XML form tells them apart.
PropertyValue readInteger(plist_t node) {
    std::uint64_t bits = 0;
    plist_get_uint_val(node, &bits);
    if (bits <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(bits);
    }
    if (xmlOf(node).find("<integer>-") != std::string::npos) {
        return static_cast<std::int64_t>(bits);
    }
    return static_cast<double>(bits);
}

std::optional<PropertyValue> fromNode(plist_t node, int depth);

std::optional<PropertyValue> arrayFromNode(plist_t node, int depth) {
    PropertyArray array;
    auto count = plist_array_get_size(node);
    array.reserve(count);
    for (std::uint32_t index = 0; index < count; ++index) {
        auto element = fromNode(plist_array_get_item(node, index), depth + 1);
        if (!element) {
            return std::nullopt;
        }
        array.push_back(std::move(*element));
    }
    return PropertyValue(std::move(array));
}

// A damaged binary file can hold a key with a NUL, and the library aborts the process when asked
// for such a key; its XML form still carries every byte, so the key is checked there first.
bool keyHoldsNul(plist_t keyNode) {
    return xmlOf(keyNode).find('\0') != std::string::npos;
}

std::optional<PropertyValue> dictionaryFromNode(plist_t node, int depth) {
    PropertyDictionary dictionary;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    std::unique_ptr<void, MallocDeleter> ownedIterator(iterator);
    while (true) {
        plist_t item = nullptr;
        plist_dict_next_item(node, iterator, nullptr, &item);
        if (!item) {
            break;
        }
        plist_t keyNode = plist_dict_item_get_key(item);
        if (!keyNode || keyHoldsNul(keyNode)) {
            return std::nullopt;
        }
        char* rawKey = nullptr;
        plist_get_key_val(keyNode, &rawKey);
        MallocText key(rawKey);
        auto value = fromNode(item, depth + 1);
        if (!key || !value) {
            return std::nullopt;
        }
        dictionary.insert_or_assign(repairedText(key.get()), std::move(*value));
    }
    return PropertyValue(std::move(dictionary));
}

std::optional<PropertyValue> fromNode(plist_t node, int depth) {
    if (!node || depth > PropertyList::maximumDepth) {
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return PropertyValue(value != 0);
    }
    case PLIST_UINT:
        return readInteger(node);
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return PropertyValue(value);
    }
    case PLIST_STRING: {
        const char* text = plist_get_string_ptr(node, nullptr);
        return PropertyValue(repairedText(text ? text : ""));
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        auto* first = reinterpret_cast<const std::uint8_t*>(bytes);
        return PropertyValue(bytes ? PropertyData(first, first + length) : PropertyData());
    }
    case PLIST_DATE:
        return PropertyValue(readDate(node));
    case PLIST_ARRAY:
        return arrayFromNode(node, depth);
    case PLIST_DICT:
        return dictionaryFromNode(node, depth);
    default:
        return std::nullopt;
    }
}

bool canEncodeAt(const PropertyValue& value, int depth) {
    if (depth > PropertyList::maximumDepth) {
        return false;
    }
    if (auto* text = value.get<std::string>()) {
        return isStorableText(*text);
    }
    if (auto* array = value.get<PropertyArray>()) {
        return std::all_of(array->begin(), array->end(), [&](const PropertyValue& element) {
            return canEncodeAt(element, depth + 1);
        });
    }
    if (auto* dictionary = value.get<PropertyDictionary>()) {
        return std::all_of(dictionary->begin(), dictionary->end(), [&](const auto& entry) {
            return isStorableText(entry.first) && canEncodeAt(entry.second, depth + 1);
        });
    }
    return true;
}

// Only called on values that passed canEncode.
plist_t toNode(const PropertyValue& value, PropertyList::Format format) {
    struct Visitor {
        PropertyList::Format format;
        plist_t operator()(bool flag) const { return plist_new_bool(flag ? 1 : 0); }
        plist_t operator()(std::int64_t number) const {
            return plist_new_uint(static_cast<std::uint64_t>(number));
        }
        plist_t operator()(double number) const { return plist_new_real(number); }
        plist_t operator()(const std::string& text) const { return plist_new_string(text.c_str()); }
        plist_t operator()(const PropertyData& bytes) const {
            return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        plist_t operator()(Date date) const { return makeDate(date, format); }
        plist_t operator()(const PropertyArray& array) const {
            plist_t node = plist_new_array();
            for (const auto& element : array) {
                plist_array_append_item(node, toNode(element, format));
            }
            return node;
        }
        plist_t operator()(const PropertyDictionary& dictionary) const {
            plist_t node = plist_new_dict();
            for (const auto& [key, element] : dictionary) {
                plist_dict_set_item(node, key.c_str(), toNode(element, format));
            }
            return node;
        }
    };
    return std::visit(Visitor{format}, value.storage);
}

} // namespace

std::optional<PropertyValue> PropertyList::decode(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
    Node root(raw);
    return fromNode(raw, 0);
}

std::optional<std::string> PropertyList::encode(const PropertyValue& value, Format format) {
    if (!canEncode(value)) {
        return std::nullopt;
    }
    Node root(toNode(value, format));
    char* raw = nullptr;
    std::uint32_t length = 0;
    if (format == Format::xml) {
        plist_to_xml(root.get(), &raw, &length);
    } else {
        plist_to_bin(root.get(), &raw, &length);
    }
    if (!raw) {
        return std::nullopt;
    }
    std::string bytes(raw, length);
    format == Format::xml ? plist_to_xml_free(raw) : plist_to_bin_free(raw);
    return bytes;
}

bool PropertyList::canEncode(const PropertyValue& value) {
    return canEncodeAt(value, 0);
}

} // namespace tarvello::platform
