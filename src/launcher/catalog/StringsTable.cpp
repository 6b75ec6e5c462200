#include "launcher/catalog/StringsTable.h"

#include "platform/core/PropertyList.h"
#include "platform/text/UTF8.h"

#include <cctype>

namespace tarvello {

namespace {

using Table = std::map<std::string, std::string>;

std::string utf8Of(std::string_view bytes) {
    auto unit = [&](std::size_t index, bool bigEndian) {
        auto high = static_cast<unsigned char>(bytes[index + (bigEndian ? 0 : 1)]);
        auto low = static_cast<unsigned char>(bytes[index + (bigEndian ? 1 : 0)]);
        return static_cast<char16_t>((high << 8) | low);
    };
    if (bytes.size() >= 2 && (bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff"))) {
        bool bigEndian = bytes[0] == '\xfe';
        std::u16string text;
        for (std::size_t index = 2; index + 1 < bytes.size(); index += 2) {
            text.push_back(unit(index, bigEndian));
        }
        return platform::decodeUTF16(text);
    }
    if (bytes.starts_with("\xef\xbb\xbf")) {
        bytes.remove_prefix(3);
    }
    return std::string(bytes);
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<Table> table() {
        Table result;
        while (skipBlanks(), position_ < text_.size()) {
            auto key = token();
            skipBlanks();
            if (!key || !take('=')) {
                return std::nullopt;
            }
            skipBlanks();
            auto value = token();
            skipBlanks();
            if (!value || !take(';')) {
                return std::nullopt;
            }
            result.insert_or_assign(std::move(*key), std::move(*value));
        }
        return result;
    }

private:
    bool take(char expected) {
        if (position_ < text_.size() && text_[position_] == expected) {
            ++position_;
            return true;
        }
        return false;
    }

    void skipBlanks() {
        while (position_ < text_.size()) {
            auto rest = text_.substr(position_);
            if (std::isspace(static_cast<unsigned char>(rest[0]))) {
                ++position_;
            } else if (rest.starts_with("//")) {
                auto end = rest.find('\n');
                position_ = end == std::string_view::npos ? text_.size() : position_ + end;
            } else if (rest.starts_with("/*")) {
                auto end = rest.find("*/", 2);
                position_ = end == std::string_view::npos ? text_.size() : position_ + end + 2;
            } else {
                return;
            }
        }
    }

    std::optional<std::string> token() {
        if (take('"')) {
            return quoted();
        }
        std::string word;
        while (position_ < text_.size()) {
            char character = text_[position_];
            if (!std::isalnum(static_cast<unsigned char>(character)) &&
                std::string_view("_.$:/-").find(character) == std::string_view::npos) {
                break;
            }
            word.push_back(character);
            ++position_;
        }
        return word.empty() ? std::nullopt : std::optional(word);
    }

    std::optional<std::string> quoted() {
        std::string value;
        while (position_ < text_.size()) {
            char character = text_[position_++];
            if (character == '"') {
                return value;
            }
            if (character != '\\' || position_ >= text_.size()) {
                value.push_back(character);
                continue;
            }
            char escaped = text_[position_++];
            switch (escaped) {
            case 'n':
                value.push_back('\n');
                break;
            case 't':
                value.push_back('\t');
                break;
            case 'r':
                value.push_back('\r');
                break;
            case 'U':
            case 'u': {
                auto digits = text_.substr(position_, 4);
                char32_t scalar = 0;
                for (char digit : digits) {
                    if (!std::isxdigit(static_cast<unsigned char>(digit))) {
                        return std::nullopt;
                    }
                    int lowered = std::tolower(static_cast<unsigned char>(digit));
                    scalar = scalar * 16 + static_cast<char32_t>(std::isdigit(lowered)
                                                                     ? lowered - '0'
                                                                     : lowered - 'a' + 10);
                }
                if (digits.size() != 4) {
                    return std::nullopt;
                }
                position_ += 4;
                value += platform::encodeUTF8(scalar);
                break;
            }
            default:
                value.push_back(escaped);
                break;
            }
        }
        return std::nullopt; // unterminated
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

std::optional<Table> propertyListTable(std::string_view bytes) {
    auto value = platform::PropertyList::decode(bytes);
    const auto* dictionary = value ? value->get<platform::PropertyDictionary>() : nullptr;
    if (!dictionary) {
        return std::nullopt;
    }
    Table result;
    for (const auto& [key, entry] : *dictionary) {
        if (const auto* text = entry.get<std::string>()) {
            result.emplace(key, *text);
        }
    }
    return result;
}

} // namespace

std::optional<std::map<std::string, std::string>> parseStringsTable(std::string_view bytes) {
    if (bytes.starts_with("bplist")) {
        return propertyListTable(bytes);
    }
    auto text = utf8Of(bytes);
    auto start = text.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && text.compare(start, 1, "<") == 0) {
        return propertyListTable(text);
    }
    return Parser(text).table();
}

} // namespace tarvello
