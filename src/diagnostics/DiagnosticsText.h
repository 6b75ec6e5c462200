#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// Keeps A-Z, a-z, 0-9, "_" and "."; every other Unicode scalar is dropped, not replaced.
std::string filterTelemetryIdentifier(std::string_view text);
// The same, with ":" and "-" kept as well.
std::string filterTelemetryCode(std::string_view text);
// The first `maximum` Unicode scalars of a text, ill-formed parts made U+FFFD.
std::string prefixOfScalars(std::string_view text, std::size_t maximum);

// The hex SHA-256 of the text's UTF-8 bytes: 64 lowercase digits.
std::string makeDiagnosticReportSignature(std::string_view text);

// The first `maximumCount` call-stack lines with the user's name and temporary folders taken out
// of their paths, each cut to `maximumLength` scalars. Addresses and symbols stay as they are.
std::vector<std::string> cleanCallStackFrames(const std::vector<std::string>& lines,
                                              std::size_t maximumCount, std::size_t maximumLength);

} // namespace tarvello
