#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// The kernel's pseudo files report no size, so they are read to the end. Every reader takes
// the folder that stands for "/", so tests can hand it a fixture tree.

// The whole file, or none when it cannot be read.
std::optional<std::string> readSystemFile(const std::string& path);
// The file trimmed of surrounding white space; none when unreadable.
std::optional<std::string> readSystemText(const std::string& path);
// A file holding one unsigned decimal number; none when unreadable or not a number.
std::optional<std::uint64_t> readSystemUnsigned(const std::string& path);

// `root` joined with an absolute system path ("/proc/stat").
std::string systemPath(const std::string& root, std::string_view absolutePath);

// Calls `visit` with every line of `text`, without its line feed.
template <class Visit>
void forEachLine(std::string_view text, Visit visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        visit(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
        start = end == std::string_view::npos ? text.size() : end + 1;
    }
}

// Space, tab, line feed, vertical tab, form feed or carriage return.
inline bool isWordSpace(char c) {
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// White-space separated words of one line.
std::vector<std::string_view> splitWords(std::string_view line);
// The first white-space separated word of `rest`, which is left holding what follows it; empty
// when no word is left. For files read every sample, where a list of words per line costs more
// than the reading: inline, as the parsers of those files call it for every number.
inline std::string_view takeWord(std::string_view& rest) {
    const char* end = rest.data() + rest.size();
    const char* start = rest.data();
    while (start != end && isWordSpace(*start)) {
        ++start;
    }
    const char* stop = start;
    while (stop != end && !isWordSpace(*stop)) {
        ++stop;
    }
    rest = std::string_view(stop, static_cast<std::size_t>(end - stop));
    return std::string_view(start, static_cast<std::size_t>(stop - start));
}
// A whole unsigned decimal word.
std::optional<std::uint64_t> parseUnsigned(std::string_view word);
// The number of a numbered kernel name between its prefix and suffix ("temp2_input" -> 2).
std::optional<std::uint64_t> parseNumberBetween(std::string_view name, std::string_view prefix,
                                                std::string_view suffix);
// A whole decimal number with a point, whatever the locale.
std::optional<double> parseDecimal(std::string_view word);
// The kernel's list form of CPU numbers: "0-3,8,10-11". None when malformed.
std::optional<std::vector<int>> parseCPUList(std::string_view text);

} // namespace tarvello::platform
