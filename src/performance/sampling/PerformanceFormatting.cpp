#include "performance/sampling/PerformanceFormatting.h"

#include <array>
#include <charconv>
#include <cmath>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

namespace tarvello {

namespace {

const std::string absentText = "--";

bool usable(std::optional<double> value) {
    return value && std::isfinite(*value);
}

// Divides while the value reaches the step and a larger unit is left; "%.0f" without a division
// or from 100 of a unit on, so 99.96 of a unit reads 100 and a value just under the next step
// can read 1024K.
template <std::size_t N>
std::string ladderText(double value, double step, const std::array<const char*, N>& units) {
    std::size_t unit = 0;
    while (value >= step && unit + 1 < units.size()) {
        value /= step;
        ++unit;
    }
    bool wholeNumber = unit == 0 || roundedToDecimals(value, 1) >= 100;
    return fixedPointText(value, wholeNumber ? 0 : 1) + units[unit];
}

std::string integerText(std::int64_t value) {
    return std::to_string(value);
}

std::string twoDigits(std::int64_t value) {
    std::string text = integerText(value);
    return text.size() < 2 ? "0" + text : text;
}

} // namespace

double roundedToDecimals(double value, int decimals) {
    double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    return rounded == 0 ? 0.0 : rounded;
}

std::string fixedPointText(double value, int decimals) {
    double rounded = roundedToDecimals(value, decimals);
    if (!std::isfinite(rounded)) {
        return absentText;
    }
    std::array<char, 400> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), rounded,
                                std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}

std::string formatPerformancePercent(std::optional<double> percent) {
    if (!usable(percent)) {
        return absentText;
    }
    return fixedPointText(*percent, 0) + "%";
}

std::string formatPerformanceBytes(double bytes) {
    if (!std::isfinite(bytes)) {
        return absentText;
    }
    static constexpr std::array<const char*, 5> units{"B", "K", "M", "G", "T"};
    return ladderText(std::max(bytes, 0.0), 1024.0, units);
}

std::string formatPerformanceByteRate(std::optional<double> bytesPerSecond) {
    return formatPerSecond(bytesPerSecond, formatPerformanceBytes);
}

std::string formatPerformanceFrequency(std::optional<double> megahertz) {
    if (!usable(megahertz) || !(*megahertz > 0)) {
        return absentText;
    }
    if (*megahertz < 1000) {
        return fixedPointText(*megahertz, 0) + " MHz";
    }
    return fixedPointText(*megahertz / 1000, 2) + " GHz";
}

std::string formatPerformancePower(std::optional<double> watts) {
    if (!usable(watts) || *watts < 0) {
        return absentText;
    }
    return fixedPointText(*watts, *watts < 10 ? 1 : 0) + " W";
}

std::string formatPerformanceTemperature(std::optional<double> celsius) {
    if (!usable(celsius)) {
        return absentText;
    }
    double clamped = std::clamp(*celsius, -99.9, 199.9);
    bool wholeNumber = roundedToDecimals(std::fabs(clamped), 1) >= 100;
    return fixedPointText(clamped, wholeNumber ? 0 : 1) + "°C";
}

std::optional<std::string> formatNetworkInterfaceSummary(const std::optional<std::string>& name,
                                                         const std::optional<std::string>& ipv4,
                                                         bool isVPNActive) {
    std::vector<std::string> parts;
    for (const auto* part : {&name, &ipv4}) {
        if (*part && !(*part)->empty()) {
            parts.push_back(**part);
        }
    }
    if (parts.empty()) {
        return std::nullopt;
    }
    if (isVPNActive) {
        parts.push_back("VPN");
    }
    std::string summary = parts.front();
    for (std::size_t index = 1; index < parts.size(); ++index) {
        summary += " · " + parts[index];
    }
    return summary;
}

std::string formatLoadAverages(const std::optional<PerformanceLoadAverageSnapshot>& load) {
    if (!load || !std::isfinite(load->oneMinute) || !std::isfinite(load->fiveMinute) ||
        !std::isfinite(load->fifteenMinute)) {
        return absentText;
    }
    auto part = [](double value) { return fixedPointText(std::max(value, 0.0), 2); };
    return part(load->oneMinute) + " " + part(load->fiveMinute) + " " + part(load->fifteenMinute);
}

std::string formatUptime(std::optional<double> seconds) {
    if (!usable(seconds) || *seconds < 0) {
        return absentText;
    }
    // Whole minutes in floating point: no integer overflow for absurd inputs.
    double totalMinutes = std::trunc(*seconds / 60);
    double days = std::floor(totalMinutes / 1440);
    double hours = std::fmod(std::floor(totalMinutes / 60), 24);
    double minutes = std::fmod(totalMinutes, 60);
    if (days >= 1) {
        return fixedPointText(days, 0) + "d " + fixedPointText(hours, 0) + "h";
    }
    if (hours >= 1) {
        return fixedPointText(hours, 0) + "h " + fixedPointText(minutes, 0) + "m";
    }
    return fixedPointText(minutes, 0) + "m";
}

std::pair<std::string, std::string> formatMemoryUsageSummary(std::uint64_t usedBytes,
                                                             std::uint64_t totalBytes) {
    std::optional<double> percent;
    if (totalBytes != 0) {
        double share = static_cast<double>(usedBytes) / static_cast<double>(totalBytes) * 100.0;
        if (std::isfinite(share)) {
            percent = share;
        }
    }
    return {formatPerformancePercent(percent),
            formatPerformanceBytes(static_cast<double>(usedBytes)) + " / " +
                formatPerformanceBytes(static_cast<double>(totalBytes))};
}

std::string formatPerformanceCount(std::optional<double> count) {
    if (!usable(count) || *count < 0) {
        return absentText;
    }
    double rounded = roundedToDecimals(*count, 0);
    UErrorCode status = U_ZERO_ERROR;
    auto formatted = icu::number::NumberFormatter::withLocale(icu::Locale::getDefault())
                         .precision(icu::number::Precision::integer())
                         .formatDouble(rounded, status);
    std::string text;
    if (U_SUCCESS(status)) {
        formatted.toString(status).toUTF8String(text);
    }
    return U_SUCCESS(status) && !text.empty() ? text : fixedPointText(rounded, 0);
}

std::string formatCompactPercent(std::optional<double> percent) {
    if (!usable(percent)) {
        return absentText;
    }
    return fixedPointText(std::max(*percent, 0.0), 0) + "%";
}

std::string formatCompactCount(double count) {
    if (!std::isfinite(count)) {
        return absentText;
    }
    static constexpr std::array<const char*, 4> units{"", "K", "M", "B"};
    return ladderText(std::max(count, 0.0), 1000.0, units);
}

std::string formatCompactCountRate(std::optional<double> perSecond) {
    return formatPerSecond(perSecond, formatCompactCount);
}

std::string formatPerSecond(std::optional<double> perSecond,
                            const std::function<std::string(double)>& inner) {
    if (!usable(perSecond)) {
        return absentText;
    }
    return inner(std::max(*perSecond, 0.0)) + "/s";
}

std::string formatCompactPower(std::optional<double> watts) {
    if (!usable(watts) || *watts < 0) {
        return absentText;
    }
    bool wholeNumber = roundedToDecimals(*watts, 1) >= 100;
    return fixedPointText(*watts, wholeNumber ? 0 : 1) + "W";
}

std::string formatCompactFrequency(std::optional<double> megahertz) {
    if (!usable(megahertz) || !(*megahertz > 0)) {
        return absentText;
    }
    if (roundedToDecimals(*megahertz, 0) < 1000) {
        return fixedPointText(*megahertz, 0) + "M";
    }
    return fixedPointText(*megahertz / 1000, 1) + "G";
}

std::string formatCompactLoad(std::optional<double> load) {
    if (!usable(load) || *load < 0) {
        return absentText;
    }
    bool wholeNumber = roundedToDecimals(*load, 1) >= 100;
    return fixedPointText(*load, wholeNumber ? 0 : 1);
}

std::string formatCompactUptime(std::optional<double> seconds) {
    if (!usable(seconds) || *seconds < 0) {
        return absentText;
    }
    double totalMinutes = std::trunc(*seconds / 60);
    if (totalMinutes < 60) {
        return fixedPointText(totalMinutes, 0) + "m";
    }
    if (totalMinutes < 1440) {
        return fixedPointText(std::floor(totalMinutes / 60), 0) + "h";
    }
    return fixedPointText(std::floor(totalMinutes / 1440), 0) + "d";
}

std::string formatBatteryTimeRemaining(std::optional<std::int64_t> minutes) {
    if (!minutes || *minutes < 1) {
        return absentText;
    }
    if (*minutes >= 6000) {
        return integerText(*minutes / 60) + "h";
    }
    return integerText(*minutes / 60) + ":" + twoDigits(*minutes % 60);
}

std::optional<double>
lowestBluetoothBatteryPercent(const std::vector<PerformanceBluetoothDeviceSnapshot>& devices) {
    std::optional<double> lowest;
    for (const auto& device : devices) {
        if (std::isfinite(device.batteryPercent) && (!lowest || device.batteryPercent < *lowest)) {
            lowest = device.batteryPercent;
        }
    }
    return lowest;
}

} // namespace tarvello
