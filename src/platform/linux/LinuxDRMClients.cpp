#include "platform/linux/LinuxDRMClients.h"

#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxSystemFiles.h"

#include <unistd.h>

#include <algorithm>
#include <limits>

namespace tarvello::platform {

namespace {

std::string_view trimmedSpace(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

bool leadsToGraphicsDevice(const std::string& link) {
    char target[256];
    auto length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 &&
           std::string_view(target, static_cast<std::size_t>(length)).starts_with("/dev/dri/");
}

} // namespace

std::optional<LinuxDRMClient> parseDRMFileDescriptorInfo(std::string_view text) {
    LinuxDRMClient client;
    bool hasClient = false;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        auto key = line.substr(0, colon);
        auto value = trimmedSpace(line.substr(colon + 1));
        if (key == "drm-client-id") {
            if (auto number = parseUnsigned(value)) {
                client.clientIdentifier = *number;
                hasClient = true;
            }
        } else if (key == "drm-pdev") {
            client.device = std::string(value);
        } else if (key.starts_with("drm-engine-") && !key.starts_with("drm-engine-capacity-") &&
                   value.ends_with(" ns")) {
            auto number = parseUnsigned(trimmedSpace(value.substr(0, value.size() - 3)));
            if (number) {
                auto room = std::numeric_limits<std::uint64_t>::max() - client.engineNanoseconds;
                client.engineNanoseconds += std::min(*number, room);
            }
        }
    }
    if (!hasClient) {
        return std::nullopt;
    }
    return client;
}

std::vector<std::string> listGraphicsDescriptors(LinuxSystemFileReader& files, std::int32_t pid) {
    std::vector<std::string> found;
    auto folder = processFolder(files, pid);
    auto descriptors = files.list(folder + "/fdinfo");
    if (!descriptors) {
        return found;
    }
    for (const auto& descriptor : *descriptors) {
        if (leadsToGraphicsDevice(folder + "/fd/" + descriptor.name)) {
            found.push_back(descriptor.name);
        }
    }
    return found;
}

std::optional<std::vector<LinuxDRMClient>>
readDRMClients(LinuxSystemFileReader& files, std::int32_t pid,
               const std::vector<std::string>& descriptors) {
    std::vector<LinuxDRMClient> clients;
    auto folder = processFolder(files, pid);
    for (const auto& descriptor : descriptors) {
        auto text = files.readInFolder(folder, "fdinfo/" + descriptor);
        auto client = text ? parseDRMFileDescriptorInfo(*text) : std::nullopt;
        if (!client) {
            return std::nullopt;
        }
        auto same = std::find_if(clients.begin(), clients.end(), [&](const auto& known) {
            return known.device == client->device &&
                   known.clientIdentifier == client->clientIdentifier;
        });
        if (same == clients.end()) {
            clients.push_back(std::move(*client));
        }
    }
    return clients;
}

} // namespace tarvello::platform
