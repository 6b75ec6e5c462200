#include "platform/linux/LinuxMountTable.h"

#include "platform/core/Hexadecimal.h"
#include "platform/fs/FolderListing.h"
#include "platform/linux/LinuxSystemFiles.h"

#include <filesystem>
#include <sys/statvfs.h>

namespace tarvello::platform {

namespace {

// mountinfo writes space, tab, line feed and backslash as three octal digits ("\040").
std::string decodeOctalEscapes(std::string_view text) {
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '\\' && index + 3 < text.size()) {
            auto digits = text.substr(index + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string_view::npos) {
                decoded.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 +
                                                    (digits[2] - '0')));
                index += 3;
                continue;
            }
        }
        decoded.push_back(text[index]);
    }
    return decoded;
}

// udev writes unsafe characters of a label as "\x20".
std::string decodeHexEscapes(std::string_view text) {
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '\\' && index + 3 < text.size() && text[index + 1] == 'x') {
            int high = hexDigitValue(text[index + 2]);
            int low = hexDigitValue(text[index + 3]);
            if (high >= 0 && low >= 0) {
                decoded.push_back(static_cast<char>(high * 16 + low));
                index += 3;
                continue;
            }
        }
        decoded.push_back(text[index]);
    }
    return decoded;
}

std::optional<LinuxMount> parseMountLine(std::string_view line) {
    // id parent major:minor root mount-point options [optional fields...] - type source ...
    auto words = splitWords(line);
    std::size_t separator = 6;
    while (separator < words.size() && words[separator] != "-") {
        ++separator;
    }
    if (words.size() < 6 || separator + 2 >= words.size()) {
        return std::nullopt;
    }
    return LinuxMount{std::string(words[2]), decodeOctalEscapes(words[3]),
                      decodeOctalEscapes(words[4]), decodeOctalEscapes(words[separator + 1]),
                      decodeOctalEscapes(words[separator + 2])};
}

} // namespace

std::vector<LinuxMount> parseMountTable(std::string_view text) {
    std::vector<LinuxMount> mounts;
    forEachLine(text, [&](std::string_view line) {
        if (auto mount = parseMountLine(line)) {
            mounts.push_back(std::move(*mount));
        }
    });
    return mounts;
}

std::optional<std::vector<LinuxMount>> readMountTable(const std::string& root) {
    LinuxSystemFileReader files(root);
    return readMountTable(files);
}

std::optional<std::vector<LinuxMount>> readMountTable(LinuxSystemFileReader& files) {
    auto text = files.readKept(files.path("/proc/self/mountinfo"));
    if (!text) {
        return std::nullopt;
    }
    return parseMountTable(*text);
}

std::optional<LinuxFileSystemCapacity> readFileSystemCapacity(const std::string& path) {
    struct statvfs status {};
    if (::statvfs(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    std::uint64_t unit = status.f_frsize != 0 ? status.f_frsize : status.f_bsize;
    return LinuxFileSystemCapacity{static_cast<std::uint64_t>(status.f_blocks) * unit,
                                   static_cast<std::uint64_t>(status.f_bavail) * unit,
                                   static_cast<std::uint64_t>(status.f_bfree) * unit};
}

std::map<std::string, std::string> readVolumeLabels(const std::string& root) {
    LinuxSystemFileReader files(root);
    return readVolumeLabels(files);
}

std::map<std::string, std::string> readVolumeLabels(LinuxSystemFileReader& files) {
    std::map<std::string, std::string> labels;
    auto entries = files.list(files.path("/dev/disk/by-label"));
    if (!entries) {
        return labels;
    }
    for (const auto& entry : *entries) {
        std::error_code error;
        auto target = std::filesystem::read_symlink(entry.path, error);
        if (!error && target.has_filename()) {
            labels.emplace(target.filename().string(), decodeHexEscapes(entry.name));
        }
    }
    return labels;
}

} // namespace tarvello::platform
