#include "performance/sampling/PerformanceSMCFanReader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace tarvello {

namespace SMCRecord {

std::uint32_t packKey(std::string_view key) {
    std::uint32_t code = 0;
    for (char c : key) {
        code = (code << 8) + static_cast<std::uint8_t>(c);
    }
    return code;
}

std::string typeText(std::uint32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        auto byte = static_cast<std::uint8_t>(code >> shift);
        if (byte > 0x7f) {
            return {};
        }
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

std::uint32_t readUInt32(const SMCController::Record& record, std::size_t offset) {
    return static_cast<std::uint32_t>(record[offset]) |
           static_cast<std::uint32_t>(record[offset + 1]) << 8 |
           static_cast<std::uint32_t>(record[offset + 2]) << 16 |
           static_cast<std::uint32_t>(record[offset + 3]) << 24;
}

void writeUInt32(SMCController::Record& record, std::size_t offset, std::uint32_t value) {
    for (std::size_t byte = 0; byte < 4; ++byte) {
        record[offset + byte] = static_cast<std::uint8_t>(value >> (8 * byte));
    }
}

std::optional<double> decode(std::string_view type, const std::vector<std::uint8_t>& bytes) {
    auto bigEndian16 = [&] { return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]); };
    if (type == "flt " && bytes.size() >= 4) {
        std::uint32_t raw =
            static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
            static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
        return static_cast<double>(std::bit_cast<float>(raw));
    }
    if (type == "fpe2" && bytes.size() >= 2) {
        return bigEndian16() / 4.0;
    }
    if ((type == "ui8 " || type == "ui8") && !bytes.empty()) {
        return static_cast<double>(bytes[0]);
    }
    if (type == "ui16" && bytes.size() >= 2) {
        return static_cast<double>(bigEndian16());
    }
    return std::nullopt;
}

} // namespace SMCRecord

namespace {

std::optional<double> bound(std::optional<double> value) {
    if (!value) {
        return std::nullopt;
    }
    return *value >= 0 ? *value : 0.0; // negatives and not-a-number alike
}

} // namespace

PerformanceSMCFanReader::PerformanceSMCFanReader(std::shared_ptr<SMCController> controller)
    : controller_(std::move(controller)) {}

std::optional<std::pair<std::uint32_t, std::vector<std::uint8_t>>>
PerformanceSMCFanReader::readKey(std::string_view key) {
    using namespace SMCRecord;
    if (!controller_) {
        return std::nullopt;
    }
    auto code = packKey(key);
    SMCController::Record request{};
    writeUInt32(request, keyOffset, code);
    request[commandOffset] = SMCController::keyInformationCommand;
    SMCController::Record information{};
    if (!controller_->callStructure(SMCController::structureSelector, request, information) ||
        information[resultOffset] != 0) {
        return std::nullopt;
    }
    auto size = readUInt32(information, dataSizeOffset);
    if (size == 0) {
        return std::nullopt;
    }
    SMCController::Record read{};
    writeUInt32(read, keyOffset, code);
    writeUInt32(read, dataSizeOffset, size);
    read[commandOffset] = SMCController::readBytesCommand;
    SMCController::Record reply{};
    if (!controller_->callStructure(SMCController::structureSelector, read, reply) ||
        reply[resultOffset] != 0) {
        return std::nullopt;
    }
    auto count = std::min<std::size_t>(size, valueCapacity);
    std::vector<std::uint8_t> value(reply.begin() + valueOffset,
                                    reply.begin() +
                                        static_cast<std::ptrdiff_t>(valueOffset + count));
    return std::pair{readUInt32(information, dataTypeOffset), std::move(value)};
}

std::optional<double> PerformanceSMCFanReader::readValue(std::string_view key) {
    auto value = readKey(key);
    if (!value) {
        return std::nullopt;
    }
    return SMCRecord::decode(SMCRecord::typeText(value->first), value->second);
}

std::vector<PerformanceCounters::Fan> PerformanceSMCFanReader::readFans() {
    std::vector<PerformanceCounters::Fan> fans;
    if (!controller_) {
        return fans;
    }
    auto count = readValue("FNum");
    if (!count || !std::isfinite(*count) || !(*count > 0)) {
        return fans;
    }
    auto fanCount = static_cast<int>(std::min(std::floor(*count), 16.0));
    for (int index = 0; index < fanCount; ++index) {
        auto key = "F" + std::to_string(index);
        auto actual = readValue(key + "Ac");
        if (!actual || !std::isfinite(*actual) || *actual < 0) {
            continue;
        }
        fans.push_back(
            {index, *actual, bound(readValue(key + "Mn")), bound(readValue(key + "Mx"))});
    }
    return fans;
}

} // namespace tarvello
