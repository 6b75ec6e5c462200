#include "platform/linux/LinuxNetworkInterfaces.h"

#include "platform/fs/FileStatus.h"
#include "platform/fs/FolderListing.h"
#include "platform/linux/LinuxSystemFiles.h"

#include <charconv>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <utility>

namespace tarvello::platform {

namespace {

std::optional<std::uint64_t> parseHex(std::string_view text) {
    if (text.starts_with("0x")) {
        text.remove_prefix(2);
    }
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<LinuxInterfaceCounters> readCounters(const std::string& folder) {
    auto receivedBytes = readSystemUnsigned(folder + "/statistics/rx_bytes");
    auto sentBytes = readSystemUnsigned(folder + "/statistics/tx_bytes");
    auto receivedPackets = readSystemUnsigned(folder + "/statistics/rx_packets");
    auto sentPackets = readSystemUnsigned(folder + "/statistics/tx_packets");
    if (!receivedBytes || !sentBytes || !receivedPackets || !sentPackets) {
        return std::nullopt;
    }
    return LinuxInterfaceCounters{*receivedBytes, *sentBytes, *receivedPackets, *sentPackets};
}

// The kernel keeps "running" out of the stored flags and derives it from the operational state.
std::uint32_t readFlags(const std::string& folder) {
    auto text = readSystemText(folder + "/flags");
    auto flags = text ? parseHex(*text) : std::nullopt;
    auto value = static_cast<std::uint32_t>(flags.value_or(0));
    auto state = readSystemText(folder + "/operstate");
    if ((value & linuxInterfaceUp) && state && (*state == "up" || *state == "unknown")) {
        value |= linuxInterfaceRunning;
    }
    return value;
}

LinuxNetworkInterface readInterface(const FolderEntry& entry) {
    LinuxNetworkInterface interface;
    interface.name = entry.name;
    interface.flags = readFlags(entry.path);
    if (auto type = readSystemUnsigned(entry.path + "/type"); type && *type <= INT32_MAX) {
        interface.hardwareType = static_cast<int>(*type);
    }
    interface.counters = readCounters(entry.path);
    interface.isWireless =
        isDirectory(entry.path + "/wireless") || fileExists(entry.path + "/phy80211");
    interface.isBridge = isDirectory(entry.path + "/bridge");
    interface.isTunnel = fileExists(entry.path + "/tun_flags");
    interface.hasDevice = fileExists(entry.path + "/device");
    return interface;
}

} // namespace

std::optional<std::vector<LinuxNetworkInterface>> readNetworkInterfaces(const std::string& root) {
    auto entries = contentsOfFolder(systemPath(root, "/sys/class/net"));
    if (!entries) {
        return std::nullopt;
    }
    std::vector<LinuxNetworkInterface> interfaces;
    for (const auto& entry : *entries) {
        interfaces.push_back(readInterface(entry));
    }
    return interfaces;
}

std::optional<std::string> parseDefaultRouteInterface(std::string_view routeTable) {
    static constexpr std::uint64_t routeIsUp = 0x1;
    std::optional<std::string> chosen;
    std::uint64_t chosenMetric = 0;
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the first line is the header.
    bool header = true;
    forEachLine(routeTable, [&](std::string_view line) {
        auto words = splitWords(line);
        if (std::exchange(header, false) || words.size() < 8) {
            return;
        }
        auto destination = parseHex(words[1]);
        auto flags = parseHex(words[3]);
        auto metric = parseUnsigned(words[6]);
        auto mask = parseHex(words[7]);
        if (destination != 0u || mask != 0u || !flags || !(*flags & routeIsUp) || !metric) {
            return;
        }
        if (!chosen || *metric < chosenMetric) {
            chosen = std::string(words[0]);
            chosenMetric = *metric;
        }
    });
    return chosen;
}

std::optional<std::string> readDefaultRouteInterface(const std::string& root) {
    auto text = readSystemFile(systemPath(root, "/proc/net/route"));
    if (!text) {
        return std::nullopt;
    }
    return parseDefaultRouteInterface(*text);
}

std::vector<LinuxInterfaceAddress> readIPv4InterfaceAddresses() {
    std::vector<LinuxInterfaceAddress> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return addresses;
    }
    for (auto* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name) {
            continue;
        }
        char host[NI_MAXHOST] = {};
        if (::getnameinfo(entry->ifa_addr, sizeof(sockaddr_in), host, sizeof(host), nullptr, 0,
                          NI_NUMERICHOST) == 0 &&
            host[0] != '\0') {
            addresses.push_back({entry->ifa_name, host});
        }
    }
    ::freeifaddrs(list);
    return addresses;
}

} // namespace tarvello::platform
