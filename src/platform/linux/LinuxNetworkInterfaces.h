#pragma once

#include "platform/linux/LinuxSystemFileReader.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// The interface flags the readers look at; the kernel's values.
inline constexpr std::uint32_t linuxInterfaceUp = 0x1;
inline constexpr std::uint32_t linuxInterfaceLoopback = 0x8;
inline constexpr std::uint32_t linuxInterfaceRunning = 0x40;
// The hardware type of Ethernet and Wi-Fi interfaces.
inline constexpr int linuxEthernetHardwareType = 1;

struct LinuxInterfaceCounters {
    std::uint64_t receivedBytes = 0;
    std::uint64_t sentBytes = 0;
    std::uint64_t receivedPackets = 0;
    std::uint64_t sentPackets = 0;

    bool operator==(const LinuxInterfaceCounters&) const = default;
};

// One interface of /sys/class/net.
struct LinuxNetworkInterface {
    std::string name;
    std::optional<std::int64_t> index; // "ifindex": the same name may come back as another
    // As the interface list of the C library reports them: "running" is set while the interface
    // is up and its operational state is up (or unknown, as for loopback and tunnels).
    std::uint32_t flags = 0;
    std::optional<int> hardwareType;
    std::optional<LinuxInterfaceCounters> counters;
    bool isWireless = false;
    bool isBridge = false;
    bool isTunnel = false; // tun and tap devices
    bool hasDevice = false;
};

// Virtual Ethernet pairs and mirror devices: their traffic is counted again elsewhere.
bool isRepeatingInterfaceName(std::string_view name);

// How much a sample reads of each interface.
enum class LinuxInterfaceDetail {
    full,
    // What traffic totals and the choice of a primary interface read: a repeating interface
    // keeps only its name and counters, and the loopback has no "running" flag.
    counted,
};

// Counters of /proc/net/dev by interface name.
std::map<std::string, LinuxInterfaceCounters, std::less<>>
parseInterfaceCounters(std::string_view text);

// None when <root>/sys/class/net cannot be listed. Counters come from one read of
// /proc/net/dev, else from each interface's statistics files.
std::optional<std::vector<LinuxNetworkInterface>> readNetworkInterfaces(const std::string& root);
std::optional<std::vector<LinuxNetworkInterface>>
readNetworkInterfaces(LinuxSystemFileReader& files,
                      LinuxInterfaceDetail detail = LinuxInterfaceDetail::full);

// The interface of the IPv4 default route with the lowest metric, from <root>/proc/net/route.
std::optional<std::string> parseDefaultRouteInterface(std::string_view routeTable);
std::optional<std::string> readDefaultRouteInterface(const std::string& root);
std::optional<std::string> readDefaultRouteInterface(LinuxSystemFileReader& files);

struct LinuxInterfaceAddress {
    std::string name;
    std::string ipv4; // dotted decimal

    bool operator==(const LinuxInterfaceAddress&) const = default;
};

// The IPv4 addresses of this machine's interfaces in the kernel's order (getifaddrs).
std::vector<LinuxInterfaceAddress> readIPv4InterfaceAddresses();

} // namespace tarvello::platform
