#include "performance/sampling/linux/LinuxFanController.h"

#include <bit>
#include <cctype>

namespace tarvello {

namespace {

constexpr std::uint8_t keyNotFound = 0x84;
constexpr std::uint8_t readFailed = 0x01;

std::uint32_t packedType(std::string_view type) {
    return SMCRecord::packKey(type);
}

// The fan a four-byte key names: "F3Ac" is fan 3, "12Mx" (packed from "F12Mx") fan 12.
std::optional<std::size_t> fanIndex(const std::string& key) {
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (key.size() != 4) {
        return std::nullopt;
    }
    if (key[0] == 'F' && digit(key[1])) {
        return static_cast<std::size_t>(key[1] - '0');
    }
    if (key[0] == '1' && digit(key[1]) && key[1] <= '5') {
        return 10 + static_cast<std::size_t>(key[1] - '0');
    }
    return std::nullopt;
}

} // namespace

LinuxFanController::LinuxFanController(std::string root) : files_(std::move(root)) {
    fans_ = platform::listFans(files_);
}

std::optional<std::string> LinuxFanController::pathOfKey(const std::string& key) const {
    auto index = fanIndex(key);
    if (!index || *index >= fans_.size()) {
        return std::nullopt;
    }
    const auto& fan = fans_[*index];
    auto suffix = key.substr(2);
    if (suffix == "Ac") {
        return fan.speedPath;
    }
    if (suffix == "Mn") {
        return fan.minimumPath;
    }
    if (suffix == "Mx") {
        return fan.maximumPath;
    }
    return std::nullopt;
}

bool LinuxFanController::callStructure(std::uint32_t selector, const Record& input,
                                       Record& output) {
    using namespace SMCRecord;
    if (selector != structureSelector) {
        return false;
    }
    output = {};
    auto key = typeText(readUInt32(input, keyOffset));
    bool isCount = key == "FNum";
    auto path = isCount ? std::nullopt : pathOfKey(key);
    if (!isCount && !path) {
        output[resultOffset] = keyNotFound;
        return true;
    }
    switch (input[commandOffset]) {
    case keyInformationCommand:
        writeUInt32(output, dataSizeOffset, isCount ? 1 : 4);
        writeUInt32(output, dataTypeOffset, packedType(isCount ? "ui8 " : "flt "));
        return true;
    case readBytesCommand:
        if (isCount) {
            output[valueOffset] =
                static_cast<std::uint8_t>(std::min<std::size_t>(fans_.size(), 255));
            return true;
        }
        if (auto speed = platform::readFanSpeed(files_, *path)) {
            writeUInt32(output, valueOffset,
                        std::bit_cast<std::uint32_t>(static_cast<float>(*speed)));
        } else {
            output[resultOffset] = readFailed;
        }
        return true;
    default:
        output[resultOffset] = keyNotFound;
        return true;
    }
}

} // namespace tarvello
