#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello::platform {

// A URL as the rest of the program passes it around: mostly file URLs of local items, sometimes
// web links. The absolute string is the identity; `path()` is the percent-decoded path.
class URL final {
public:
    // A file URL of a local path; a relative path is taken from the current folder. With
    // `isDirectory` the URL ends in "/", as folder and bundle URLs do.
    static URL fileURL(std::string_view path, bool isDirectory = false);

    // An absolute URL ("scheme:...") or a relative reference. None for text with white space,
    // control or non-ASCII characters, characters a URL cannot hold, a malformed scheme or a
    // percent sign not followed by two hexadecimal digits.
    static std::optional<URL> parse(std::string_view text);

    const std::string& absoluteString() const { return text_; }
    // As written; none for a relative reference.
    std::optional<std::string> scheme() const;
    bool isFileURL() const;
    // Percent-decoded; none without an authority ("//..."), empty for "file:///a".
    std::optional<std::string> host() const;
    // Percent-decoded, without the trailing "/" of a directory URL (but "/" stays "/").
    std::string path() const;
    bool hasDirectoryPath() const;

    // A file URL with "." and ".." removed and duplicate slashes collapsed (links left alone);
    // any other URL unchanged.
    URL standardized() const;

    bool operator==(const URL& other) const { return text_ == other.text_; }
    auto operator<=>(const URL& other) const { return text_ <=> other.text_; }

private:
    struct Parts {
        std::size_t schemeLength = 0; // 0: no scheme
        bool hasAuthority = false;
        std::size_t authorityBegin = 0;
        std::size_t authorityEnd = 0;
        std::size_t pathBegin = 0;
        std::size_t pathEnd = 0;
    };

    URL(std::string text, Parts parts) : text_(std::move(text)), parts_(parts) {}
    std::string_view encodedPath() const;

    std::string text_;
    Parts parts_;
};

std::string percentDecoded(std::string_view text);

} // namespace tarvello::platform

template <>
struct std::hash<tarvello::platform::URL> {
    std::size_t operator()(const tarvello::platform::URL& url) const noexcept {
        return std::hash<std::string>{}(url.absoluteString());
    }
};
