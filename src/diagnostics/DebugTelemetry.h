#pragma once

#include "diagnostics/TarvelloDiagnostics.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvello {

// "domain.code" with every character outside A-Z, a-z, 0-9 and "_.:-" made "_", cut to 64
// characters; "unknown_error" when nothing is left.
std::string makeTelemetryErrorCode(std::string_view domain, std::int64_t code);

} // namespace tarvello
