#include "performance/sampling/PerformanceProcessGPUTimes.h"

#include "platform/text/Trimming.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace tarvello::PerformanceProcessGPUTimes {

namespace {

std::optional<std::int32_t> decimalInt32(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> numberValue(const nlohmann::json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        double number = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (!text.empty() && error == std::errc() && end == text.data() + text.size()) {
            return number;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::int32_t> userClientCreatorProcessIdentifier(const nlohmann::json& creator) {
    if (!creator.is_string()) {
        return std::nullopt;
    }
    std::string_view text = creator.get_ref<const std::string&>();
    if (!text.starts_with("pid ")) {
        return std::nullopt;
    }
    text.remove_prefix(4);
    std::string_view piece;
    while (true) {
        auto comma = text.find(',');
        piece = text.substr(0, comma);
        if (!piece.empty() || comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return decimalInt32(platform::trimmingWhitespaceAndNewlines(piece));
}

std::optional<std::uint64_t> accumulatedGPUTimeTotal(const nlohmann::json& usage) {
    if (!usage.is_array()) {
        return std::nullopt;
    }
    std::uint64_t total = 0;
    for (const auto& element : usage) {
        if (!element.is_object()) {
            continue;
        }
        auto found = element.find("accumulatedGPUTime");
        auto value = found == element.end() ? std::nullopt : numberValue(*found);
        if (!value || !std::isfinite(*value) || *value <= 0) {
            continue;
        }
        auto rounded = std::round(*value);
        auto room = std::numeric_limits<std::uint64_t>::max() - total;
        total += rounded >= static_cast<double>(room) ? room : static_cast<std::uint64_t>(rounded);
    }
    if (total == 0) {
        return std::nullopt;
    }
    return total;
}

std::map<std::int32_t, std::uint64_t> processGPUTimes(const std::vector<UserClient>& clients) {
    std::map<std::int32_t, std::uint64_t> totals;
    for (const auto& client : clients) {
        auto creator = userClientCreatorProcessIdentifier(client.creator);
        if (!creator) {
            continue;
        }
        if (auto time = accumulatedGPUTimeTotal(client.usage)) {
            auto& total = totals[*creator];
            total += std::min(*time, std::numeric_limits<std::uint64_t>::max() - total);
        }
    }
    return totals;
}

} // namespace tarvello::PerformanceProcessGPUTimes
