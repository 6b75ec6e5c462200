#include "platform/fs/URL.h"

#include "platform/core/Hexadecimal.h"
#include "platform/fs/Paths.h"

namespace tarvello::platform {

namespace {

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isUnreserved(char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isSubDelimiter(char c) {
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

// Characters a path may hold as they are; everything else of a file path is percent-encoded.
bool isPathCharacter(char c) {
    return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@' || c == '/';
}

bool isURLCharacter(char c) {
    return isPathCharacter(c) || c == '?' || c == '#' || c == '[' || c == ']' || c == '%';
}

bool hasValidEscapes(std::string_view text) {
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            continue;
        }
        if (index + 2 >= text.size()) {
            return false;
        }
        if (hexDigitValue(text[index + 1]) < 0 || hexDigitValue(text[index + 2]) < 0) {
            return false;
        }
    }
    return true;
}

std::size_t schemeLength(std::string_view text) {
    auto end = text.find_first_of(":/?#");
    if (end == std::string_view::npos || end == 0 || text[end] != ':' || !isAlpha(text[0])) {
        return 0;
    }
    for (std::size_t index = 1; index < end; ++index) {
        char c = text[index];
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') {
            return 0;
        }
    }
    return end;
}

bool equalsIgnoringASCIICase(std::string_view text, std::string_view lowercase) {
    if (text.size() != lowercase.size()) {
        return false;
    }
    for (std::size_t index = 0; index < text.size(); ++index) {
        char c = text[index];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lowercase[index]) {
            return false;
        }
    }
    return true;
}

std::string percentEncodedPath(std::string_view path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (char c : path) {
        if (isPathCharacter(c)) {
            encoded += c;
        } else {
            auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0xF];
        }
    }
    return encoded;
}

} // namespace

std::string percentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '%' && index + 2 < text.size() && hexDigitValue(text[index + 1]) >= 0 &&
            hexDigitValue(text[index + 2]) >= 0) {
            decoded += static_cast<char>(hexDigitValue(text[index + 1]) * 16 +
                                         hexDigitValue(text[index + 2]));
            index += 2;
        } else {
            decoded += text[index];
        }
    }
    return decoded;
}

URL URL::fileURL(std::string_view path, bool isDirectory) {
    auto absolute = absolutePath(path);
    if (isDirectory && (absolute.empty() || absolute.back() != '/')) {
        absolute += '/';
    }
    // Always parses: every character outside the path set is encoded.
    return *parse("file://" + percentEncodedPath(absolute));
}

std::optional<URL> URL::parse(std::string_view text) {
    for (char c : text) {
        if (!isURLCharacter(c)) {
            return std::nullopt;
        }
    }
    if (!hasValidEscapes(text)) {
        return std::nullopt;
    }
    Parts parts;
    parts.schemeLength = schemeLength(text);
    std::size_t position = parts.schemeLength == 0 ? 0 : parts.schemeLength + 1;
    if (text.substr(position).starts_with("//")) {
        parts.hasAuthority = true;
        parts.authorityBegin = position + 2;
        parts.authorityEnd = text.find_first_of("/?#", parts.authorityBegin);
        if (parts.authorityEnd == std::string_view::npos) {
            parts.authorityEnd = text.size();
        }
        position = parts.authorityEnd;
    }
    parts.pathBegin = position;
    parts.pathEnd = text.find_first_of("?#", position);
    if (parts.pathEnd == std::string_view::npos) {
        parts.pathEnd = text.size();
    }
    return URL(std::string(text), parts);
}

std::optional<std::string> URL::scheme() const {
    if (parts_.schemeLength == 0) {
        return std::nullopt;
    }
    return text_.substr(0, parts_.schemeLength);
}

bool URL::isFileURL() const {
    return parts_.schemeLength != 0 &&
           equalsIgnoringASCIICase(std::string_view(text_).substr(0, parts_.schemeLength), "file");
}

std::optional<std::string> URL::host() const {
    if (!parts_.hasAuthority) {
        return std::nullopt;
    }
    auto authority = std::string_view(text_).substr(parts_.authorityBegin,
                                                    parts_.authorityEnd - parts_.authorityBegin);
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    if (authority.starts_with('[')) {
        auto close = authority.find(']');
        return std::string(
            authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1));
    }
    if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        authority = authority.substr(0, colon);
    }
    return percentDecoded(authority);
}

std::string_view URL::encodedPath() const {
    return std::string_view(text_).substr(parts_.pathBegin, parts_.pathEnd - parts_.pathBegin);
}

std::string URL::path() const {
    auto decoded = percentDecoded(encodedPath());
    while (decoded.size() > 1 && decoded.back() == '/') {
        decoded.pop_back();
    }
    return decoded;
}

bool URL::hasDirectoryPath() const {
    auto encoded = encodedPath();
    return !encoded.empty() && encoded.back() == '/';
}

URL URL::standardized() const {
    if (!isFileURL()) {
        return *this;
    }
    // Made absolute first: ".." could not leave a relative path, and "." would stay behind.
    return fileURL(standardizedPath(absolutePath(path())), hasDirectoryPath());
}

} // namespace tarvello::platform
