#pragma once

#include <cstdint>
#include <initializer_list>

namespace tarvello {

// What an observer of the performance monitor wants read beyond the always-read values (total
// CPU ticks, memory, network totals and battery).
struct PerformanceSamplingOptions {
    std::int64_t rawValue = 0;

    constexpr PerformanceSamplingOptions() = default;
    constexpr explicit PerformanceSamplingOptions(std::int64_t raw) : rawValue(raw) {}
    constexpr PerformanceSamplingOptions(std::initializer_list<PerformanceSamplingOptions> sets) {
        for (auto set : sets) {
            rawValue |= set.rawValue;
        }
    }

    static const PerformanceSamplingOptions perCoreCPU;
    static const PerformanceSamplingOptions processCounts;
    static const PerformanceSamplingOptions processList;
    static const PerformanceSamplingOptions processNetwork;
    static const PerformanceSamplingOptions frequencyAndPower;
    static const PerformanceSamplingOptions volumes;
    static const PerformanceSamplingOptions bluetoothBatteries;
    static const PerformanceSamplingOptions networkInterface;
    static const PerformanceSamplingOptions thermal;
    static const PerformanceSamplingOptions processGPU;
    static const PerformanceSamplingOptions gpu;
    static const PerformanceSamplingOptions diskDevices;
    static const PerformanceSamplingOptions swapAndPressure;
    static const PerformanceSamplingOptions loadAverage;
    static const PerformanceSamplingOptions uptime;

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(PerformanceSamplingOptions member) const {
        return (rawValue & member.rawValue) == member.rawValue;
    }
    constexpr bool isSubset(PerformanceSamplingOptions other) const {
        return (rawValue & ~other.rawValue) == 0;
    }
    constexpr bool isSuperset(PerformanceSamplingOptions other) const {
        return other.isSubset(*this);
    }
    constexpr bool isDisjoint(PerformanceSamplingOptions other) const {
        return (rawValue & other.rawValue) == 0;
    }
    constexpr void insert(PerformanceSamplingOptions other) { rawValue |= other.rawValue; }
    constexpr void remove(PerformanceSamplingOptions other) { rawValue &= ~other.rawValue; }

    // Any of processList, processNetwork or processGPU asks for the per-process list.
    constexpr bool wantsProcessList() const;

    friend constexpr PerformanceSamplingOptions operator|(PerformanceSamplingOptions a,
                                                          PerformanceSamplingOptions b) {
        return PerformanceSamplingOptions(a.rawValue | b.rawValue);
    }
    friend constexpr PerformanceSamplingOptions operator&(PerformanceSamplingOptions a,
                                                          PerformanceSamplingOptions b) {
        return PerformanceSamplingOptions(a.rawValue & b.rawValue);
    }
    friend constexpr PerformanceSamplingOptions operator^(PerformanceSamplingOptions a,
                                                          PerformanceSamplingOptions b) {
        return PerformanceSamplingOptions(a.rawValue ^ b.rawValue);
    }
    friend constexpr PerformanceSamplingOptions operator-(PerformanceSamplingOptions a,
                                                          PerformanceSamplingOptions b) {
        return PerformanceSamplingOptions(a.rawValue & ~b.rawValue);
    }
    constexpr PerformanceSamplingOptions& operator|=(PerformanceSamplingOptions other) {
        rawValue |= other.rawValue;
        return *this;
    }
    constexpr bool operator==(const PerformanceSamplingOptions&) const = default;
};

inline constexpr PerformanceSamplingOptions PerformanceSamplingOptions::perCoreCPU{0x1};
inline constexpr PerformanceSamplingOptions PerformanceSamplingOptions::processCounts{0x2};
inline constexpr PerformanceSamplingOptions PerformanceSamplingOptions::processList{0x4};
inline constexpr PerformanceSamplingOptions PerformanceSamplingOptions::processNetwork{0x8};
inline constexpr PerformanceSamplingOptions PerformanceSamplingOptions::frequencyAndPower{0x10};
inline constexpr PerformanceSamplingOptions PerformanceSamplingOptions::volumes{0x20};
inline constexpr PerformanceSamplingOptions PerformanceSamplingOptions::bluetoothBatteries{0x40};
inline constexpr PerformanceSamplingOptions PerformanceSamplingOptions::networkInterface{0x80};
inline constexpr PerformanceSamplingOptions PerformanceSamplingOptions::thermal{0x100};
inline constexpr PerformanceSamplingOptions PerformanceSamplingOptions::processGPU{0x200};
inline constexpr PerformanceSamplingOptions PerformanceSamplingOptions::gpu{0x400};
inline constexpr PerformanceSamplingOptions PerformanceSamplingOptions::diskDevices{0x800};
inline constexpr PerformanceSamplingOptions PerformanceSamplingOptions::swapAndPressure{0x1000};
inline constexpr PerformanceSamplingOptions PerformanceSamplingOptions::loadAverage{0x2000};
inline constexpr PerformanceSamplingOptions PerformanceSamplingOptions::uptime{0x4000};

constexpr bool PerformanceSamplingOptions::wantsProcessList() const {
    return !isDisjoint(processList | processNetwork | processGPU);
}

} // namespace tarvello
