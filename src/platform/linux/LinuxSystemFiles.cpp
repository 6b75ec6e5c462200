#include "platform/linux/LinuxSystemFiles.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace tarvello::platform {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isWordSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isWordSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

std::optional<std::string> readSystemFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << stream.rdbuf();
    if (stream.bad()) {
        return std::nullopt;
    }
    return contents.str();
}

std::optional<std::string> readSystemText(const std::string& path) {
    auto contents = readSystemFile(path);
    if (!contents) {
        return std::nullopt;
    }
    return std::string(trimmed(*contents));
}

std::optional<std::uint64_t> readSystemUnsigned(const std::string& path) {
    auto text = readSystemText(path);
    if (!text) {
        return std::nullopt;
    }
    return parseUnsigned(*text);
}

std::string systemPath(const std::string& root, std::string_view absolutePath) {
    std::string path = root;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    if (path == "/") {
        path.clear();
    }
    path += absolutePath;
    return path;
}

std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t index = 0;
    while (index < line.size()) {
        while (index < line.size() && isWordSpace(line[index])) {
            ++index;
        }
        std::size_t start = index;
        while (index < line.size() && !isWordSpace(line[index])) {
            ++index;
        }
        if (index > start) {
            words.push_back(line.substr(start, index - start));
        }
    }
    return words;
}

std::optional<std::uint64_t> parseUnsigned(std::string_view word) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseDecimal(std::string_view word) {
    // from_chars ignores the locale, which a toolkit may have set to a decimal comma.
    double value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::vector<int>> parseCPUList(std::string_view text) {
    std::vector<int> cpus;
    text = trimmed(text);
    while (!text.empty()) {
        auto comma = text.find(',');
        auto range = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        auto dash = range.find('-');
        auto first = parseUnsigned(range.substr(0, dash));
        auto last = dash == std::string_view::npos ? first : parseUnsigned(range.substr(dash + 1));
        // Bounded so that a damaged file cannot make us list billions of CPUs.
        if (!first || !last || *last < *first || *last > 65535) {
            return std::nullopt;
        }
        // Repeated ranges count too: no real machine lists more CPUs than the kernel allows.
        if (cpus.size() + (*last - *first) >= 65536) {
            return std::nullopt;
        }
        for (auto cpu = *first; cpu <= *last; ++cpu) {
            cpus.push_back(static_cast<int>(cpu));
        }
    }
    return cpus;
}

std::optional<std::uint64_t> parseNumberBetween(std::string_view name, std::string_view prefix,
                                                std::string_view suffix) {
    if (!name.starts_with(prefix) || !name.ends_with(suffix) ||
        name.size() <= prefix.size() + suffix.size()) {
        return std::nullopt;
    }
    return parseUnsigned(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
}

} // namespace tarvello::platform
