#include "performance/sampling/PerformanceDiskPresentation.h"

#include "performance/sampling/PerformanceFormatting.h"
#include "platform/text/StringComparison.h"
#include "platform/text/Trimming.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace tarvello {

namespace {

using Mode = PerformanceProcessDiskSortMode;

const std::string physicalDisk = "Physical Disk";
const std::string separator = " · ";

double sanitizedRate(std::optional<double> rate) {
    if (!rate || !std::isfinite(*rate) || *rate < 0) {
        return 0;
    }
    return *rate;
}

std::optional<std::string> trimmedNonEmpty(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    auto trimmed = platform::trimmingWhitespaceAndNewlines(*text);
    return trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts) {
        text += (text.empty() ? "" : separator) + part;
    }
    return text;
}

std::string lowercased(const std::string& text) {
    std::string lowered;
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(lowered);
    return lowered;
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return icu::UnicodeString::fromUTF8(a).caseCompare(icu::UnicodeString::fromUTF8(b),
                                                       U_FOLD_CASE_DEFAULT) == 0;
}

std::string locationWord(PerformanceDiskLocation location) {
    switch (location) {
    case PerformanceDiskLocation::internalDrive:
        return "Internal";
    case PerformanceDiskLocation::externalDrive:
        return "External";
    case PerformanceDiskLocation::virtual_:
        return "Virtual";
    case PerformanceDiskLocation::unknown:
        break;
    }
    return "Other";
}

std::string hexadecimal(std::uint64_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), digits[value % 16]);
        value /= 16;
    } while (value != 0);
    return text;
}

std::string baseTitle(const PerformanceDiskDeviceSnapshot& device) {
    std::vector<std::string> parts;
    for (const auto& part : {std::optional<std::string>(device.displayName), device.bsdName}) {
        if (auto text = trimmedNonEmpty(part)) {
            parts.push_back(*text);
        }
    }
    return parts.empty() ? physicalDisk : joined(parts);
}

PerformanceDiskMenuItemPresentation menuItem(const PerformanceDiskDeviceSnapshot& device,
                                             bool isDuplicate,
                                             std::optional<std::uint64_t> selected) {
    auto displayName = trimmedNonEmpty(device.displayName);
    std::vector<std::string> titleParts{displayName.value_or(physicalDisk),
                                        locationWord(device.location)};
    if (auto bsdName = trimmedNonEmpty(device.bsdName)) {
        titleParts.push_back(*bsdName);
    }
    if (isDuplicate) {
        titleParts.push_back("ID " + hexadecimal(device.registryEntryID));
    }
    std::string title = joined(titleParts);

    std::vector<std::string> toolTipParts{title};
    auto model = trimmedNonEmpty(device.modelName);
    if (model && !equalIgnoringCase(*model, displayName.value_or(""))) {
        toolTipParts.push_back(*model);
    }
    if (auto interconnect = trimmedNonEmpty(device.interconnect)) {
        toolTipParts.push_back(*interconnect);
    }
    if (device.totalBytes) {
        toolTipParts.push_back(formatPerformanceBytes(static_cast<double>(*device.totalBytes)));
    }
    return {device.registryEntryID, title, joined(toolTipParts),
            selected && *selected == device.registryEntryID};
}

} // namespace

std::vector<PerformanceProcessSnapshot>
topDiskProcesses(const std::vector<PerformanceProcessSnapshot>& processes, Mode mode,
                 std::int64_t limit) {
    if (limit < 1) {
        return {};
    }
    std::vector<PerformanceProcessSnapshot> kept;
    for (const auto& process : processes) {
        bool active = mode == Mode::lifetimeTotal
                          ? process.diskReadBytes != 0 || process.diskWrittenBytes != 0
                          : sanitizedRate(process.diskReadBytesPerSecond) +
                                    sanitizedRate(process.diskWrittenBytesPerSecond) >
                                0;
        if (active) {
            kept.push_back(process);
        }
    }
    std::sort(kept.begin(), kept.end(),
              [mode](const auto& a, const auto& b) { return compareDiskProcesses(a, b, mode); });
    if (static_cast<std::uint64_t>(limit) < kept.size()) {
        kept.resize(static_cast<std::size_t>(limit));
    }
    return kept;
}

bool compareDiskProcesses(const PerformanceProcessSnapshot& a, const PerformanceProcessSnapshot& b,
                          Mode mode) {
    if (mode == Mode::lifetimeTotal) {
        // Summed without wrapping, so a total beyond 64 bits still ranks highest.
        auto total = [](const auto& p) {
            return static_cast<unsigned __int128>(p.diskReadBytes) + p.diskWrittenBytes;
        };
        if (total(a) != total(b)) {
            return total(a) > total(b);
        }
        if (a.diskReadBytes != b.diskReadBytes) {
            return a.diskReadBytes > b.diskReadBytes;
        }
        if (a.diskWrittenBytes != b.diskWrittenBytes) {
            return a.diskWrittenBytes > b.diskWrittenBytes;
        }
    } else {
        double readA = sanitizedRate(a.diskReadBytesPerSecond);
        double readB = sanitizedRate(b.diskReadBytesPerSecond);
        double writtenA = sanitizedRate(a.diskWrittenBytesPerSecond);
        double writtenB = sanitizedRate(b.diskWrittenBytesPerSecond);
        if (readA + writtenA != readB + writtenB) {
            return readA + writtenA > readB + writtenB;
        }
        if (readA != readB) {
            return readA > readB;
        }
        if (writtenA != writtenB) {
            return writtenA > writtenB;
        }
    }
    auto names = platform::localizedCaseInsensitiveCompare(a.name, b.name);
    if (names != 0) {
        return names < 0;
    }
    return a.processIdentifier < b.processIdentifier;
}

bool comparePerformanceDiskDevices(const PerformanceDiskDeviceSnapshot& a,
                                   const PerformanceDiskDeviceSnapshot& b) {
    auto nameA = trimmedNonEmpty(a.bsdName);
    auto nameB = trimmedNonEmpty(b.bsdName);
    if (nameA.has_value() != nameB.has_value()) {
        return nameA.has_value();
    }
    // Names that differ only in what the comparison ignores fall through to the display name,
    // which keeps the order strict.
    if (nameA && *nameA != *nameB) {
        auto order = platform::localizedStandardCompare(*nameA, *nameB);
        if (order != 0) {
            return order < 0;
        }
    }
    auto order = platform::localizedStandardCompare(a.displayName, b.displayName);
    if (order != 0) {
        return order < 0;
    }
    return a.registryEntryID < b.registryEntryID;
}

void sortPerformanceDiskDevices(std::vector<PerformanceDiskDeviceSnapshot>& devices) {
    std::stable_sort(devices.begin(), devices.end(), comparePerformanceDiskDevices);
}

std::optional<std::uint64_t>
resolveSelectedDiskRegistryEntryID(std::optional<std::uint64_t> previous,
                                   std::vector<PerformanceDiskDeviceSnapshot> devices,
                                   PerformanceDiskSamplingState state) {
    if (state != PerformanceDiskSamplingState::available) {
        return previous;
    }
    sortPerformanceDiskDevices(devices);
    auto listed = [&](std::uint64_t identifier) {
        return std::any_of(devices.begin(), devices.end(), [&](const auto& device) {
            return device.registryEntryID == identifier;
        });
    };
    if (previous && listed(*previous)) {
        return previous;
    }
    auto internal = std::find_if(devices.begin(), devices.end(), [](const auto& device) {
        return device.location == PerformanceDiskLocation::internalDrive;
    });
    if (internal != devices.end()) {
        return internal->registryEntryID;
    }
    if (devices.empty()) {
        return std::nullopt;
    }
    return devices.front().registryEntryID;
}

std::vector<PerformanceDiskMenuItemPresentation>
makeDiskMenuItemPresentations(std::vector<PerformanceDiskDeviceSnapshot> devices,
                              std::optional<std::uint64_t> selected) {
    sortPerformanceDiskDevices(devices);
    std::map<std::string, int> titleCounts;
    std::vector<std::string> loweredTitles;
    for (const auto& device : devices) {
        loweredTitles.push_back(lowercased(baseTitle(device)));
        ++titleCounts[loweredTitles.back()];
    }
    std::vector<PerformanceDiskMenuItemPresentation> items;
    for (std::size_t index = 0; index < devices.size(); ++index) {
        items.push_back(menuItem(devices[index], titleCounts[loweredTitles[index]] > 1, selected));
    }
    return items;
}

} // namespace tarvello
