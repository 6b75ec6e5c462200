#include "performance/sampling/PerformanceNetworkCounters.h"

#include <algorithm>

namespace tarvello::PerformanceNetworkCounters {

namespace {

constexpr std::uint32_t up = 0x1;
constexpr std::uint32_t loopback = 0x8;
constexpr std::uint32_t running = 0x40;

bool hasSkippedPrefix(std::string_view name) {
    static constexpr std::string_view prefixes[] = {"awdl", "bridge", "gif", "llw", "lo", "stf"};
    return std::any_of(std::begin(prefixes), std::end(prefixes),
                       [&](std::string_view prefix) { return name.starts_with(prefix); });
}

} // namespace

bool countsTowardTotals(const InterfaceAddress& entry) {
    return entry.hasAddress && entry.family == AddressFamily::link &&
           (entry.flags & (up | loopback | running)) == (up | running) &&
           !hasSkippedPrefix(entry.name) && entry.data.has_value();
}

std::optional<PerformanceCounters::Network>
networkTotals(const std::optional<std::vector<InterfaceAddress>>& entries) {
    if (!entries || entries->empty()) {
        return std::nullopt;
    }
    PerformanceCounters::Network totals;
    totals.interfaces.emplace();
    totals.interfaces->reserve(entries->size());
    for (const auto& entry : *entries) {
        if (!countsTowardTotals(entry)) {
            continue;
        }
        totals.receivedBytes += entry.data->ibytes;
        totals.sentBytes += entry.data->obytes;
        totals.receivedPackets += entry.data->ipackets;
        totals.sentPackets += entry.data->opackets;
        totals.interfaces->push_back({entry.name, entry.index, entry.data->ibytes,
                                      entry.data->obytes, entry.data->ipackets,
                                      entry.data->opackets});
    }
    return totals;
}

int interfaceTypeRank(const std::optional<std::string>& interfaceType) {
    if (interfaceType == wiFiInterfaceType) {
        return 0;
    }
    if (interfaceType == ethernetInterfaceType) {
        return 1;
    }
    return 2;
}

std::optional<std::string> readIPv4Address(std::string_view bsdName,
                                           const std::vector<InterfaceAddress>& entries) {
    for (const auto& entry : entries) {
        if (entry.name == bsdName && entry.hasAddress && entry.family == AddressFamily::ipv4 &&
            entry.numericHost && !entry.numericHost->empty()) {
            return entry.numericHost;
        }
    }
    return std::nullopt;
}

std::vector<NamedInterface> namedInterfaces(const std::vector<ConfigurableInterface>& configurable,
                                            const std::vector<InterfaceAddress>& entries) {
    std::vector<NamedInterface> interfaces;
    for (const auto& interface : configurable) {
        auto ipv4 = readIPv4Address(interface.bsdName, entries);
        if (!ipv4) {
            continue;
        }
        interfaces.push_back({interface.bsdName, interface.displayName.value_or(interface.bsdName),
                              interface.interfaceType, *ipv4});
    }
    std::stable_sort(interfaces.begin(), interfaces.end(), [](const auto& a, const auto& b) {
        return interfaceTypeRank(a.interfaceType) < interfaceTypeRank(b.interfaceType);
    });
    return interfaces;
}

std::optional<PerformanceCounters::NetworkInterface>
networkInterface(const std::optional<std::string>& primaryInterfaceName,
                 const std::vector<NamedInterface>& orderedInterfaces) {
    if (orderedInterfaces.empty()) {
        return std::nullopt;
    }
    auto primary =
        std::find_if(orderedInterfaces.begin(), orderedInterfaces.end(), [&](const auto& named) {
            return primaryInterfaceName && named.bsdName == *primaryInterfaceName;
        });
    bool isVPNActive = primaryInterfaceName && primary == orderedInterfaces.end();
    const auto& chosen = primary != orderedInterfaces.end() ? *primary : orderedInterfaces.front();
    return PerformanceCounters::NetworkInterface{chosen.displayName, chosen.ipv4, isVPNActive};
}

} // namespace tarvello::PerformanceNetworkCounters
