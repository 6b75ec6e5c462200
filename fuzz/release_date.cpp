// The release date of the running build, as its bundle's information states it.

#include "FuzzSupport.h"
#include "diagnostics/ActivityEvent.h"
#include "platform/text/ISO8601.h"

#include <cmath>

using namespace tarvello;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = fuzz::textOf(data, size);
    auto date = parseReleaseDate(text);
    if (auto exact = platform::dateFromISO8601(text)) {
        require(date == exact, "a plain internet date-time reads as such");
    }
    if (!date) {
        return 0;
    }
    require(std::isfinite(date->secondsSinceReferenceDate), "a release date is finite");
    auto written = platform::iso8601String(*date);
    if (written.empty()) {
        // Only a fraction of the very last second of year 9999 rounds past what can be written.
        require(date->unixTime() >= 253402300799.0, "a release date can be written");
        return 0;
    }
    require(parseReleaseDate(written) ==
                platform::Date{std::floor(date->secondsSinceReferenceDate)},
            "a written release date reads back to the second");
    return 0;
}
