#include "performance/sampling/NettopOutputParser.h"

#include "platform/text/UTF8.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace tarvello {

namespace {

constexpr std::string_view header = ",bytes_in,bytes_out";

bool isTrimmed(char character) {
    return character == '\r' || character == '\n' || character == '\0' || character == ' ';
}

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && isTrimmed(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && isTrimmed(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> result;
    while (true) {
        auto comma = line.find(',');
        result.push_back(line.substr(0, comma));
        if (comma == std::string_view::npos) {
            return result;
        }
        line.remove_prefix(comma + 1);
    }
}

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

namespace NettopOutput {

std::optional<std::int32_t> processIdentifier(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!allDigits(text)) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    auto value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::optional<std::uint64_t> byteCount(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (!allDigits(text)) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace NettopOutput

void NettopOutputParser::reset() {
    latest_.clear();
    pending_.clear();
    lineBuffer_.clear();
    hasSeenFirstHeader_ = false;
}

bool NettopOutputParser::consume(std::string_view bytes) {
    if (lineBuffer_.size() > maximumLineBufferBytes ||
        bytes.size() > maximumLineBufferBytes - lineBuffer_.size()) {
        reset();
        return false;
    }
    lineBuffer_.append(bytes);
    std::size_t start = 0;
    for (auto end = lineBuffer_.find('\n'); end != std::string::npos;
         end = lineBuffer_.find('\n', start)) {
        std::string_view line(lineBuffer_.data() + start, end - start);
        if (platform::isValidUTF8(line)) {
            parseLine(line);
        }
        start = end + 1;
    }
    lineBuffer_.erase(0, start);
    return true;
}

void NettopOutputParser::parseLine(std::string_view line) {
    line = trimmed(line);
    if (line.starts_with(header)) {
        if (hasSeenFirstHeader_) {
            latest_ = std::move(pending_);
        }
        pending_.clear();
        hasSeenFirstHeader_ = true;
        return;
    }
    auto parts = fields(line);
    if (parts.size() < 3) {
        return;
    }
    auto dot = parts[0].rfind('.');
    if (parts[0].empty() || dot == std::string_view::npos) {
        return;
    }
    auto pid = NettopOutput::processIdentifier(parts[0].substr(dot + 1));
    auto received = NettopOutput::byteCount(parts[1]);
    auto sent = NettopOutput::byteCount(parts[2]);
    if (!pid || !received || !sent) {
        return;
    }
    // Totals that would wrap stay at the largest count instead of starting again from zero.
    auto add = [](std::uint64_t& total, std::uint64_t more) {
        total = more > UINT64_MAX - total ? UINT64_MAX : total + more;
    };
    auto& counters = pending_[*pid];
    add(counters.receivedBytes, *received);
    add(counters.sentBytes, *sent);
}

} // namespace tarvello
