#include "platform/linux/LinuxBookmarks.h"

#include "platform/core/PropertyList.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace tarvello::platform {

namespace {

constexpr const char* damagedDescription = "The bookmark data is damaged.";

std::string errorText(int error) {
    return std::strerror(error != 0 ? error : EIO);
}

std::optional<std::uint64_t> unsignedEntry(const PropertyDictionary& dictionary, const char* key) {
    auto found = dictionary.find(key);
    if (found == dictionary.end()) {
        return std::nullopt;
    }
    const auto* number = found->second.get<std::int64_t>();
    if (number == nullptr || *number < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(*number);
}

} // namespace

std::string encodeLinuxBookmark(const LinuxBookmarkRecord& record) {
    PropertyDictionary dictionary{
        {"path", record.path},
        // Property lists hold signed integers; the bits survive the round trip.
        {"device", static_cast<std::int64_t>(record.device & INT64_MAX)},
        {"inode", static_cast<std::int64_t>(record.inode & INT64_MAX)},
    };
    return PropertyList::encode(dictionary, PropertyList::Format::binary).value_or("");
}

std::optional<LinuxBookmarkRecord> decodeLinuxBookmark(std::string_view bytes) {
    auto value = PropertyList::decode(bytes);
    const auto* dictionary = value ? value->get<PropertyDictionary>() : nullptr;
    if (dictionary == nullptr) {
        return std::nullopt;
    }
    auto path = dictionary->find("path");
    const auto* text = path == dictionary->end() ? nullptr : path->second.get<std::string>();
    auto device = unsignedEntry(*dictionary, "device");
    auto inode = unsignedEntry(*dictionary, "inode");
    if (text == nullptr || text->empty() || text->front() != '/' || !device || !inode) {
        return std::nullopt;
    }
    return LinuxBookmarkRecord{*text, *device, *inode};
}

Bookmarks::Creation LinuxBookmarks::create(const std::string& folderPath) {
    struct stat status {};
    if (::stat(folderPath.c_str(), &status) != 0) {
        return {std::nullopt, errorText(errno)};
    }
    auto bytes = encodeLinuxBookmark({folderPath, static_cast<std::uint64_t>(status.st_dev),
                                      static_cast<std::uint64_t>(status.st_ino)});
    if (bytes.empty()) {
        return {std::nullopt, "The folder path cannot be stored."};
    }
    return {PropertyData(bytes.begin(), bytes.end()), {}};
}

Bookmarks::Resolution LinuxBookmarks::resolve(const PropertyData& data) {
    auto record = decodeLinuxBookmark(
        std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (!record) {
        return {std::nullopt, false, damagedDescription};
    }
    struct stat status {};
    if (::stat(record->path.c_str(), &status) != 0) {
        return {std::nullopt, false, errorText(errno)};
    }
    const bool sameFolder =
        (static_cast<std::uint64_t>(status.st_dev) & INT64_MAX) == record->device &&
        (static_cast<std::uint64_t>(status.st_ino) & INT64_MAX) == record->inode;
    return {record->path, !sameFolder, {}};
}

} // namespace tarvello::platform
