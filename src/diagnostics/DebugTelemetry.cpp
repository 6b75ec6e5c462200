#include "diagnostics/DebugTelemetry.h"

#include "platform/text/UTF8.h"

#include <mutex>

namespace tarvello {

namespace {

std::mutex recorderMutex;
TarvelloDiagnostics::DebugTelemetryRecorder installedRecorder;

bool isCodeCharacter(char32_t character) {
    return (character >= U'A' && character <= U'Z') || (character >= U'a' && character <= U'z') ||
           (character >= U'0' && character <= U'9') || character == U'_' || character == U'.' ||
           character == U':' || character == U'-';
}

} // namespace

void TarvelloDiagnostics::recordDebugTelemetry(std::string kind, std::string category,
                                               std::string result, std::string code) {
    DebugTelemetryRecorder recorder;
    {
        std::lock_guard lock(recorderMutex);
        recorder = installedRecorder;
    }
    if (recorder) {
        recorder({std::move(kind), std::move(category), std::move(result), std::move(code)});
    }
}

TarvelloDiagnostics::DebugTelemetryRecorder
TarvelloDiagnostics::installDebugTelemetryRecorder(DebugTelemetryRecorder recorder) {
    std::lock_guard lock(recorderMutex);
    std::swap(installedRecorder, recorder);
    return recorder;
}

std::string makeTelemetryErrorCode(std::string_view domain, std::int64_t code) {
    constexpr std::size_t maximumLength = 64;
    auto text = std::string(domain) + "." + std::to_string(code);
    std::string result;
    for (auto character : platform::decodeUTF8(text)) {
        if (result.size() == maximumLength) {
            break;
        }
        result.push_back(isCodeCharacter(character) ? static_cast<char>(character) : '_');
    }
    return result.empty() ? "unknown_error" : result;
}

} // namespace tarvello
