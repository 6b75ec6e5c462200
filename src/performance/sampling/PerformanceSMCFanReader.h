#pragma once

#include "performance/sampling/PerformanceCounters.h"
#include "performance/sampling/PerformanceHardwareReaders.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvello {

// The system management controller's user client: one structure call that takes an 80-byte
// parameter record and fills one. False when the call itself fails.
class SMCController {
public:
    using Record = std::array<std::uint8_t, 80>;
    static constexpr std::uint32_t structureSelector = 2;
    static constexpr std::uint8_t keyInformationCommand = 9;
    static constexpr std::uint8_t readBytesCommand = 5;

    virtual ~SMCController() = default;
    virtual bool callStructure(std::uint32_t selector, const Record& input, Record& output) = 0;
};

namespace SMCRecord {
// Offsets in the parameter record.
inline constexpr std::size_t keyOffset = 0;
inline constexpr std::size_t dataSizeOffset = 28;
inline constexpr std::size_t dataTypeOffset = 32;
inline constexpr std::size_t resultOffset = 40;
inline constexpr std::size_t commandOffset = 42;
inline constexpr std::size_t valueOffset = 48;
inline constexpr std::size_t valueCapacity = 32;

// Each byte of the text shifted in from the right; only the last four stay ("F10Ac" -> "10Ac").
std::uint32_t packKey(std::string_view key);
// Four ASCII characters, most significant byte first; empty when a byte is not ASCII.
std::string typeText(std::uint32_t code);
std::uint32_t readUInt32(const SMCController::Record& record, std::size_t offset);
void writeUInt32(SMCController::Record& record, std::size_t offset, std::uint32_t value);
// "flt ", "fpe2", "ui8 " ("ui8") and "ui16"; none for other types or too few bytes.
std::optional<double> decode(std::string_view type, const std::vector<std::uint8_t>& bytes);
} // namespace SMCRecord

// The fans of the controller: "FNum", then "F<i>Ac", "F<i>Mn" and "F<i>Mx" for each.
class PerformanceSMCFanReader final : public PerformanceFanReading {
public:
    // Null when no controller could be opened: every reading is empty.
    explicit PerformanceSMCFanReader(std::shared_ptr<SMCController> controller);

    std::vector<PerformanceCounters::Fan> readFans() override;
    // The data type code and the value bytes (at most 32).
    std::optional<std::pair<std::uint32_t, std::vector<std::uint8_t>>>
    readKey(std::string_view key);

private:
    std::optional<double> readValue(std::string_view key);

    std::shared_ptr<SMCController> controller_;
};

} // namespace tarvello
