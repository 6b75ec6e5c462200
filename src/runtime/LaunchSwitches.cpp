#include "runtime/LaunchSwitches.h"

#include "platform/core/ProcessInfo.h"
#include "platform/text/Trimming.h"

#include <charconv>
#include <string>

namespace tarvello {

using platform::ProcessInfo;

bool isLaunchSwitchEnabled(std::string_view environmentVariable, std::string_view argumentName) {
    const auto& process = ProcessInfo::current();
    if (!environmentVariable.empty() && process.environmentValue(environmentVariable) == "1") {
        return true;
    }
    for (const auto& argument : process.arguments()) {
        if (argument == argumentName) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> runtimeChoosingArguments() {
    std::vector<std::string> kept;
    for (const auto& argument : ProcessInfo::current().arguments()) {
        std::string_view text = argument;
        if (text == LaunchSwitches::demoMode.argument ||
            text == LaunchSwitches::x11Desktop.argument ||
            text.starts_with(LaunchSwitches::demoRunTokenArgumentPrefix) ||
            text.starts_with(LaunchSwitches::demoAppearanceArgumentPrefix) ||
            text.starts_with(LaunchSwitches::desktopScenarioArgumentPrefix) ||
            text.starts_with(LaunchSwitches::calendarStoreArgumentPrefix)) {
            kept.push_back(argument);
        }
    }
    return kept;
}

std::optional<std::uint32_t> parseDisplayIdentifier(std::string_view text) {
    auto trimmed = platform::trimmingWhitespaceAndNewlines(text);
    std::string_view digits = trimmed;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size() || value > UINT32_MAX) {
        return std::nullopt;
    }
    if (negative && value != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> automationDisplayID() {
    const auto& process = ProcessInfo::current();
    if (auto value = process.environmentValue(LaunchSwitches::automationDisplayIDVariable)) {
        if (auto parsed = parseDisplayIdentifier(*value)) {
            return parsed;
        }
    }
    for (const auto& argument : process.arguments()) {
        std::string_view text = argument;
        if (text.starts_with(LaunchSwitches::automationDisplayIDArgumentPrefix)) {
            text.remove_prefix(LaunchSwitches::automationDisplayIDArgumentPrefix.size());
            if (auto parsed = parseDisplayIdentifier(text)) {
                return parsed;
            }
        }
    }
    return std::nullopt;
}

namespace {

// The first argument with the prefix, else the environment variable; empty names none.
std::optional<std::string> valuedSwitch(std::string_view prefix, std::string_view variable) {
    const auto& process = ProcessInfo::current();
    for (const auto& argument : process.arguments()) {
        std::string_view text = argument;
        if (text.starts_with(prefix)) {
            text.remove_prefix(prefix.size());
            return text.empty() ? std::nullopt : std::optional<std::string>(text);
        }
    }
    auto value = process.environmentValue(variable);
    return value && !value->empty() ? value : std::nullopt;
}

} // namespace

std::optional<std::string> desktopScenarioPath() {
    return valuedSwitch(LaunchSwitches::desktopScenarioArgumentPrefix,
                        LaunchSwitches::desktopScenarioVariable);
}

std::optional<std::string> openSettingsTabName() {
    return valuedSwitch(LaunchSwitches::openSettingsTabArgumentPrefix,
                        LaunchSwitches::openSettingsTabVariable);
}

std::optional<std::string> requestedCalendarStoreName() {
    return valuedSwitch(LaunchSwitches::calendarStoreArgumentPrefix,
                        LaunchSwitches::calendarStoreVariable);
}

std::optional<std::string> openPerformanceTabName() {
    return valuedSwitch(LaunchSwitches::openPerformanceTabArgumentPrefix,
                        LaunchSwitches::openPerformanceTabVariable);
}

} // namespace tarvello
