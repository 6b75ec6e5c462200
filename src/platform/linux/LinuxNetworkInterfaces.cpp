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

std::optional<LinuxInterfaceCounters> readCounters(LinuxSystemFileReader& files,
                                                   const std::string& folder) {
    auto receivedBytes = files.readUnsigned(folder + "/statistics/rx_bytes");
    auto sentBytes = files.readUnsigned(folder + "/statistics/tx_bytes");
    auto receivedPackets = files.readUnsigned(folder + "/statistics/rx_packets");
    auto sentPackets = files.readUnsigned(folder + "/statistics/tx_packets");
    if (!receivedBytes || !sentBytes || !receivedPackets || !sentPackets) {
        return std::nullopt;
    }
    return LinuxInterfaceCounters{*receivedBytes, *sentBytes, *receivedPackets, *sentPackets};
}

// The kernel keeps "running" out of the stored flags and derives it from the operational state.
std::uint32_t readFlags(LinuxSystemFileReader& files, const std::string& folder,
                        const std::string& flagsPath, LinuxInterfaceDetail detail) {
    auto text = files.readKeptAttribute(flagsPath);
    auto flags = text ? parseHex(*text) : std::nullopt;
    auto value = static_cast<std::uint32_t>(flags.value_or(0));
    if (!(value & linuxInterfaceUp) ||
        (detail == LinuxInterfaceDetail::counted && (value & linuxInterfaceLoopback))) {
        return value;
    }
    auto state = files.readKeptAttribute(folder + "/operstate");
    if (state && (*state == "up" || *state == "unknown")) {
        value |= linuxInterfaceRunning;
    }
    return value;
}

// What an interface is stays while its folder does: worked out once and kept as
// "<index> <type> <wireless> <bridge> <tunnel> <device>", with -1 for an unreadable number.
std::string readInterfaceKind(LinuxSystemFileReader& files, const std::string& folder) {
    auto number = [&](const char* name) {
        auto value = files.readText(folder + "/" + name);
        auto parsed = value ? parseUnsigned(*value) : std::nullopt;
        return parsed && *parsed <= INT32_MAX ? std::to_string(*parsed) : std::string("-1");
    };
    auto flag = [](bool value) { return value ? " 1" : " 0"; };
    return number("ifindex") + " " + number("type") +
           flag(isDirectory(folder + "/wireless") || fileExists(folder + "/phy80211")) +
           flag(isDirectory(folder + "/bridge")) + flag(fileExists(folder + "/tun_flags")) +
           flag(fileExists(folder + "/device"));
}

std::optional<LinuxInterfaceCounters>
countersOf(LinuxSystemFileReader& files, const FolderEntry& entry,
           const std::optional<std::map<std::string, LinuxInterfaceCounters, std::less<>>>&
               deviceCounters) {
    if (!deviceCounters) {
        return readCounters(files, entry.path);
    }
    if (auto found = deviceCounters->find(entry.name); found != deviceCounters->end()) {
        return found->second;
    }
    return std::nullopt;
}

LinuxNetworkInterface
readInterface(LinuxSystemFileReader& files, const FolderEntry& entry, LinuxInterfaceDetail detail,
              const std::optional<std::map<std::string, LinuxInterfaceCounters, std::less<>>>&
                  deviceCounters) {
    LinuxNetworkInterface interface;
    interface.name = entry.name;
    interface.counters = countersOf(files, entry, deviceCounters);
    if (detail == LinuxInterfaceDetail::counted && isRepeatingInterfaceName(entry.name)) {
        return interface;
    }
    // The flags' kept descriptor tells whether this is still the interface its kind was read of.
    auto flagsPath = entry.path + "/flags";
    interface.flags = readFlags(files, entry.path, flagsPath, detail);
    auto kind = files.readUnchanging(
        entry.path, entry.path + "/kind", [&] { return readInterfaceKind(files, entry.path); },
        flagsPath);
    // No kind when the interface went away while it was read.
    std::string_view words[6];
    std::string_view rest = kind ? std::string_view(*kind) : std::string_view();
    for (auto& word : words) {
        word = takeWord(rest);
    }
    if (!words[5].empty() && takeWord(rest).empty()) {
        auto number = [](std::string_view word) -> std::optional<std::int64_t> {
            auto value = parseUnsigned(word);
            return value ? std::optional<std::int64_t>(static_cast<std::int64_t>(*value))
                         : std::nullopt;
        };
        interface.index = number(words[0]);
        if (auto type = number(words[1])) {
            interface.hardwareType = static_cast<int>(*type);
        }
        interface.isWireless = words[2] == "1";
        interface.isBridge = words[3] == "1";
        interface.isTunnel = words[4] == "1";
        interface.hasDevice = words[5] == "1";
    }
    return interface;
}

} // namespace

bool isRepeatingInterfaceName(std::string_view name) {
    return name.starts_with("veth") || name.starts_with("ifb");
}

std::map<std::string, LinuxInterfaceCounters, std::less<>>
parseInterfaceCounters(std::string_view text) {
    std::map<std::string, LinuxInterfaceCounters, std::less<>> counters;
    // "  eth0: rx_bytes rx_packets errs drop fifo frame compressed multicast tx_bytes tx_packets
    // ..."; the first two lines are headers without a colon after the name.
    forEachLine(text, [&](std::string_view line) {
        auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            return;
        }
        auto label = line.substr(0, colon);
        auto name = takeWord(label);
        if (name.empty() || !takeWord(label).empty()) {
            return;
        }
        // The first ten of its numbers; more may follow.
        auto rest = line.substr(colon + 1);
        std::string_view words[10];
        for (auto& word : words) {
            word = takeWord(rest);
            if (word.empty()) {
                return;
            }
        }
        auto receivedBytes = parseUnsigned(words[0]);
        auto receivedPackets = parseUnsigned(words[1]);
        auto sentBytes = parseUnsigned(words[8]);
        auto sentPackets = parseUnsigned(words[9]);
        if (receivedBytes && receivedPackets && sentBytes && sentPackets) {
            counters[std::string(name)] = {*receivedBytes, *sentBytes, *receivedPackets,
                                           *sentPackets};
        }
    });
    return counters;
}

std::optional<std::vector<LinuxNetworkInterface>> readNetworkInterfaces(const std::string& root) {
    LinuxSystemFileReader files(root);
    return readNetworkInterfaces(files);
}

std::optional<std::vector<LinuxNetworkInterface>>
readNetworkInterfaces(LinuxSystemFileReader& files, LinuxInterfaceDetail detail) {
    auto folder = files.path("/sys/class/net");
    std::optional<std::map<std::string, LinuxInterfaceCounters, std::less<>>> deviceCounters;
    if (auto text = files.readKept(files.path("/proc/net/dev"))) {
        deviceCounters = parseInterfaceCounters(*text);
    }
    // The counters name every interface: the folder is listed again only when they name others.
    std::optional<std::vector<FolderEntry>> entries;
    if (deviceCounters) {
        std::vector<std::string> names;
        names.reserve(deviceCounters->size());
        for (const auto& [name, counters] : *deviceCounters) {
            names.push_back(name);
        }
        entries = files.listUnlessRenamed(folder, std::move(names));
    } else {
        entries = files.list(folder);
    }
    if (!entries) {
        return std::nullopt;
    }
    files.forgetAbsentFrom(folder, *entries);
    std::vector<LinuxNetworkInterface> interfaces;
    interfaces.reserve(entries->size());
    for (const auto& entry : *entries) {
        interfaces.push_back(readInterface(files, entry, detail, deviceCounters));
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
    LinuxSystemFileReader files(root);
    return readDefaultRouteInterface(files);
}

std::optional<std::string> readDefaultRouteInterface(LinuxSystemFileReader& files) {
    auto text = files.readKept(files.path("/proc/net/route"));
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
