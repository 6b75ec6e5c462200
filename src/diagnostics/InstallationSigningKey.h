#pragma once

#include "platform/security/Bytes.h"
#include "platform/security/Ed25519PrivateKey.h"

#include <optional>
#include <string>

namespace tarvello {

inline constexpr const char* installationSigningKeyAccount = "installation-signing-private-key";

// The keychain service of the key: the main bundle's identifier, or the program's own.
std::string installationBundleIdentifier();

// The installation's Ed25519 key from the keychain, created there on first use. Read anew on
// every call. A stored item of the wrong size gives nothing this time and is removed with a log
// line, so that the next call starts the installation over with a new key; a read that fails
// or times out leaves the item alone.
std::optional<platform::Ed25519PrivateKey> loadInstallationSigningKey();

// The 64-byte signature of the data with the installation key; nothing without a key.
std::optional<platform::Bytes> signWithInstallationKey(platform::ByteView data);

} // namespace tarvello
