#pragma once

#include "platform/security/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvello::platform {

// Standard alphabet with "+" and "/", "=" padding, one line.
std::string base64Encoded(ByteView bytes);

// Strict: the length is a multiple of four, padding only at the end, and any character outside
// the alphabet (white space and line breaks included) rejects the whole text.
std::optional<Bytes> base64Decoded(std::string_view text);
// The same into `bytes`, whose room is kept for the next text; false where the above gives none.
bool base64Decode(std::string_view text, Bytes& bytes);

} // namespace tarvello::platform
