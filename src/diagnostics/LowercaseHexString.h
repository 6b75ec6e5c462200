#pragma once

#include "platform/security/Bytes.h"

#include <string>

namespace tarvello {

// Two lower-case hexadecimal digits per byte, without separators.
std::string lowercaseHexString(platform::ByteView bytes);

} // namespace tarvello
