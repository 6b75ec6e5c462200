#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// The byte totals of one process as the per-process network tool reports them.
struct PerformanceProcessNetworkCounters {
    std::uint64_t receivedBytes = 0;
    std::uint64_t sentBytes = 0;

    bool operator==(const PerformanceProcessNetworkCounters&) const = default;
};

using PerformanceProcessNetworkTable = std::map<std::int32_t, PerformanceProcessNetworkCounters>;

// Assembles the tool's output into lines and blocks: each header line (",bytes_in,bytes_out")
// publishes the block it closes, so the block being read is never visible and lines before the
// first header never are. Not thread-safe: its owner locks.
class NettopOutputParser final {
public:
    static constexpr std::size_t maximumLineBufferBytes = 262144;

    const PerformanceProcessNetworkTable& latestCountersByProcess() const { return latest_; }

    void reset();
    // False when the bytes would overflow the line buffer: the state is then reset.
    bool consume(std::string_view bytes);
    void parseLine(std::string_view line);

private:
    PerformanceProcessNetworkTable latest_;
    PerformanceProcessNetworkTable pending_;
    std::string lineBuffer_;
    bool hasSeenFirstHeader_ = false;
};

namespace NettopOutput {
// Optional "+" or "-", then digits only, no overflow.
std::optional<std::int32_t> processIdentifier(std::string_view text);
// Optional "+", then digits only, no overflow.
std::optional<std::uint64_t> byteCount(std::string_view text);
} // namespace NettopOutput

} // namespace tarvello
