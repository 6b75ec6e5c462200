#pragma once

#include "platform/core/ServiceSlot.h"
#include "platform/desktop/WindowCapture.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tarvello {

struct WindowScreenshotResult {
    std::string fileURL; // "file://" and the path of the PNG file written

    bool operator==(const WindowScreenshotResult&) const = default;
};

// Why a window screenshot failed; three cases carry the platform's error.
struct WindowScreenshotError {
    enum class Case {
        shareableContent,
        capture,
        fileWrite,
        windowUnavailable,
        missingImage,
        pngEncodingFailed,
        pasteboardWriteFailed
    };

    Case kind = Case::windowUnavailable;
    std::optional<platform::CaptureError> underlying{};

    // The text callers show the user.
    std::string localizedDescription() const;
    // The result and code of the diagnostic event.
    std::string telemetryResult() const;
    std::string telemetryCode() const;

    bool operator==(const WindowScreenshotError&) const = default;
};

// Captures one window, by window-server number, as a PNG file or onto the clipboard. Requests
// come from the main thread and each ends in exactly one completion on the main queue; saving
// runs off the main thread on the capture service's queue. Failures are reported to the
// diagnostics first.
class WindowScreenshotService final {
public:
    using SaveCompletion =
        std::function<void(std::variant<WindowScreenshotResult, WindowScreenshotError>)>;
    using CopyCompletion = std::function<void(std::optional<WindowScreenshotError>)>;

    void saveScreenshot(std::uint32_t windowNumber, std::optional<std::string> applicationName,
                        std::optional<std::string> windowTitle, SaveCompletion completion);
    void copyScreenshotToPasteboard(std::uint32_t windowNumber, CopyCompletion completion);

    static WindowScreenshotService& shared();
    static platform::ServiceSlot<WindowScreenshotService>& serviceSlot();
};

// Where a screenshot goes: the Desktop, else Pictures, else the temporary folder; chosen anew
// each time and never created.
std::string screenshotFolder();
// One part of a file name: cleaned, at most 80 characters, characters unsafe in file names made
// spaces; the fallback when nothing is left.
std::string screenshotNamePart(const std::optional<std::string>& text, std::string_view fallback);
// "Tarvello Screenshot - Safari - Docs  A B - 2026-03-02 14.03.09", without the extension;
// with a clash number and the extension it still fits a file name's 255 bytes.
std::string screenshotBaseName(const std::optional<std::string>& applicationName,
                               const std::optional<std::string>& windowTitle,
                               std::string_view timeStamp);

} // namespace tarvello
