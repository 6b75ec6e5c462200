#include "diagnostics/DiagnosticsText.h"

#include "platform/core/Hexadecimal.h"
#include "platform/security/Hashing.h"
#include "platform/text/UTF8.h"

namespace tarvello {

namespace {

bool isIdentifierScalar(char32_t scalar) {
    return (scalar >= U'A' && scalar <= U'Z') || (scalar >= U'a' && scalar <= U'z') ||
           (scalar >= U'0' && scalar <= U'9') || scalar == U'_' || scalar == U'.';
}

template <class Keep>
std::string keepingScalars(std::string_view text, Keep keep) {
    std::string kept;
    for (auto scalar : platform::decodeUTF8(text)) {
        if (keep(scalar)) {
            kept.push_back(static_cast<char>(scalar));
        }
    }
    return kept;
}

// Every `prefix` followed by at least one character outside `stops` becomes `replacement`,
// the whole run included.
std::string replacingRuns(std::string_view text, std::string_view prefix, std::string_view stops,
                          std::string_view replacement) {
    std::string result;
    std::size_t position = 0;
    while (position < text.size()) {
        auto found = text.find(prefix, position);
        if (found == std::string_view::npos) {
            break;
        }
        auto runStart = found + prefix.size();
        auto runEnd = text.find_first_of(stops, runStart);
        if (runEnd == std::string_view::npos) {
            runEnd = text.size();
        }
        if (runEnd == runStart) {
            result.append(text.substr(position, found + 1 - position));
            position = found + 1;
            continue;
        }
        result.append(text.substr(position, found - position));
        result.append(replacement);
        position = runEnd;
    }
    if (position < text.size()) {
        result.append(text.substr(position));
    }
    return result;
}

std::string scrubbedPaths(std::string_view line) {
    using namespace std::string_view_literals;
    auto scrubbed = replacingRuns(line, "/Users/", "/ "sv, "/Users/~");
    scrubbed = replacingRuns(scrubbed, "/home/", "/ "sv, "/home/~");
    return replacingRuns(scrubbed, "/var/folders/", " "sv, "/var/folders/~");
}

} // namespace

std::string filterTelemetryIdentifier(std::string_view text) {
    return keepingScalars(text, isIdentifierScalar);
}

std::string filterTelemetryCode(std::string_view text) {
    return keepingScalars(text, [](char32_t scalar) {
        return isIdentifierScalar(scalar) || scalar == U':' || scalar == U'-';
    });
}

std::string prefixOfScalars(std::string_view text, std::size_t maximum) {
    auto scalars = platform::decodeUTF8(text);
    // Re-encoded even when short enough, so that the result is always valid UTF-8.
    return platform::encodeUTF8(std::u32string_view(scalars).substr(0, maximum));
}

std::string makeDiagnosticReportSignature(std::string_view text) {
    auto digest = platform::sha256(platform::byteView(text));
    return digest ? platform::lowercaseHexString(*digest) : std::string();
}

std::vector<std::string> cleanCallStackFrames(const std::vector<std::string>& lines,
                                              std::size_t maximumCount, std::size_t maximumLength) {
    std::vector<std::string> frames;
    for (const auto& line : lines) {
        if (frames.size() == maximumCount) {
            break;
        }
        frames.push_back(prefixOfScalars(scrubbedPaths(line), maximumLength));
    }
    return frames;
}

} // namespace tarvello
