#pragma once

#include "platform/security/Bytes.h"

#include <array>
#include <cstddef>
#include <optional>

namespace tarvello::platform {

using Digest256 = std::array<std::uint8_t, 32>;

// SHA-256 and the functions built on it. None when the library fails (out of memory).
std::optional<Digest256> sha256(ByteView data);
std::optional<Digest256> hmacSha256(ByteView key, ByteView message);
// HKDF (extract and expand) with SHA-256; at most 255 * 32 bytes of output.
std::optional<Bytes> hkdfSha256(ByteView inputKeyMaterial, ByteView salt, ByteView info,
                                std::size_t length);

} // namespace tarvello::platform
