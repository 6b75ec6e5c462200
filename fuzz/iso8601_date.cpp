// ISO 8601 date texts of imported archives and learning records.

#include "FuzzSupport.h"
#include "platform/text/ISO8601.h"

#include <cmath>

using namespace tarvello::platform;
using tarvello::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto date = dateFromISO8601(tarvello::fuzz::textOf(data, size));
    if (!date) {
        return 0;
    }
    require(std::isfinite(date->secondsSinceReferenceDate), "a date is finite");
    require(date->secondsSinceReferenceDate == std::floor(date->secondsSinceReferenceDate),
            "a date has whole seconds");
    auto written = iso8601String(*date);
    require(dateFromISO8601(written) == date, "a written date reads back");
    return 0;
}
