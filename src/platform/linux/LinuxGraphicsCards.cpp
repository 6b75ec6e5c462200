#include "platform/linux/LinuxGraphicsCards.h"

#include "platform/fs/FileStatus.h"
#include "platform/fs/FolderListing.h"
#include "platform/linux/LinuxSystemFiles.h"

#include <string_view>

namespace tarvello::platform {

namespace {

bool isCardName(std::string_view name) {
    return name.starts_with("card") && parseUnsigned(name.substr(4)).has_value();
}

} // namespace

std::optional<std::vector<LinuxGraphicsCard>> readGraphicsCards(const std::string& root) {
    LinuxSystemFileReader files(root);
    return readGraphicsCards(files);
}

std::optional<std::vector<LinuxGraphicsCard>> readGraphicsCards(LinuxSystemFileReader& files) {
    auto entries = files.list(files.path("/sys/class/drm"));
    if (!entries) {
        return std::nullopt;
    }
    std::vector<LinuxGraphicsCard> cards;
    for (const auto& entry : *entries) {
        auto device = entry.path + "/device";
        if (!isCardName(entry.name) || !fileExists(device)) {
            continue;
        }
        LinuxGraphicsCard card;
        card.name = entry.name;
        if (auto busy = files.readUnsigned(device + "/gpu_busy_percent")) {
            card.busyPercent = static_cast<double>(*busy);
        }
        card.videoMemoryUsedBytes = files.readUnsigned(device + "/mem_info_vram_used");
        cards.push_back(std::move(card));
    }
    return cards;
}

} // namespace tarvello::platform
