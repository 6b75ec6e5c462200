#pragma once

#include "performance/sampling/PerformanceCounters.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::PerformanceNetworkCounters {

enum class AddressFamily { link, ipv4, other };

// The counters an interface's link-level entry carries.
struct InterfaceData {
    std::uint64_t ibytes = 0;
    std::uint64_t obytes = 0;
    std::uint64_t ipackets = 0;
    std::uint64_t opackets = 0;
};

// One entry of the interface address list: a link-level entry per interface with its flags and
// counters, and an entry per address.
struct InterfaceAddress {
    std::string name;
    bool hasAddress = true;
    AddressFamily family = AddressFamily::link;
    std::uint32_t flags = 0;
    std::optional<InterfaceData> data;
    std::optional<std::string> numericHost; // the formatted address of an IPv4 entry
    std::optional<std::int64_t> index{};    // the kernel's interface index, when known
};

// An interface the user could configure (never loopback or a tunnel).
struct ConfigurableInterface {
    std::string bsdName;
    std::optional<std::string> displayName;
    std::optional<std::string> interfaceType;
};

// A configurable interface that holds an IPv4 address.
struct NamedInterface {
    std::string bsdName;
    std::string displayName;
    std::optional<std::string> interfaceType;
    std::string ipv4;
};

inline constexpr std::string_view wiFiInterfaceType = "IEEE80211";
inline constexpr std::string_view ethernetInterfaceType = "Ethernet";

// Whether an entry's counters belong to the totals: link level, up, running, not loopback, not
// a peer-to-peer, bridge or tunnel-broker interface.
bool countsTowardTotals(const InterfaceAddress& entry);
// The sums over the counted entries, and the counted entries one by one; zeros when none
// counts; absent without a list.
std::optional<PerformanceCounters::Network>
networkTotals(const std::optional<std::vector<InterfaceAddress>>& entries);

// Wi-Fi 0, Ethernet 1, anything else 2.
int interfaceTypeRank(const std::optional<std::string>& interfaceType);
// The first non-empty IPv4 address of the interface.
std::optional<std::string> readIPv4Address(std::string_view bsdName,
                                           const std::vector<InterfaceAddress>& entries);
// The configurable interfaces that hold an IPv4 address, Wi-Fi first, then Ethernet, then the
// rest, each group in the given order.
std::vector<NamedInterface> namedInterfaces(const std::vector<ConfigurableInterface>& interfaces,
                                            const std::vector<InterfaceAddress>& entries);

// The interface that carries the traffic: the primary one when it is configurable, else the
// first of the ordered list, which then means a tunnel (VPN) carries the traffic.
std::optional<PerformanceCounters::NetworkInterface>
networkInterface(const std::optional<std::string>& primaryInterfaceName,
                 const std::vector<NamedInterface>& orderedInterfaces);

} // namespace tarvello::PerformanceNetworkCounters
