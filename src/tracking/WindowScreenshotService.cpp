#include "tracking/WindowScreenshotService.h"

#include "diagnostics/DebugTelemetry.h"
#include "foundation/DisplayText.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/ImageEncoding.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/StandardFolders.h"
#include "platform/fs/URL.h"
#include "platform/text/DateFormatter.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Trimming.h"
#include "platform/text/UTF8.h"

#include <cerrno>
#include <memory>
#include <system_error>
#include <utility>

namespace tarvello {

using platform::CapturedImage;
using platform::CaptureError;
using platform::MainQueue;
using platform::WindowCapture;
using Case = WindowScreenshotError::Case;

namespace {

constexpr int maximumNamePartLength = 80;
// A file name holds 255 bytes; room stays for the largest clash number and the extension.
constexpr std::size_t maximumFileNameBytes = 255;
constexpr std::size_t reservedSuffixBytes = std::string_view(" 18446744073709551615.png").size();
constexpr std::size_t maximumTelemetryCodeLength = 64;
constexpr const char* fileNamePrefix = "Tarvello Screenshot - ";
constexpr const char* timeStampPattern = "yyyy-MM-dd HH.mm.ss";

using Outcome = std::variant<CapturedImage, WindowScreenshotError>;

bool isUnsafeInFileName(char32_t character) {
    switch (character) {
    case U'/':
    case U'\\':
    case U'?':
    case U'%':
    case U'*':
    case U'|':
    case U'"':
    case U'<':
    case U'>':
    case U':':
    case U',':
    case U'\n':
        return true;
    default:
        return character < 0x20 || (character >= 0x7F && character <= 0x9F);
    }
}

std::string codeOf(const std::optional<CaptureError>& error) {
    return error ? makeTelemetryErrorCode(error->domain, error->code) : "unknown_error";
}

std::string carriedCode(std::string_view prefix, const std::optional<CaptureError>& error) {
    auto code = std::string(prefix) + "_" + codeOf(error);
    return code.substr(0, maximumTelemetryCodeLength);
}

std::string describe(std::string_view text, const std::optional<CaptureError>& error) {
    return std::string(text) + (error ? error->localizedDescription : std::string());
}

void report(const WindowScreenshotError& error) {
    TarvelloDiagnostics::recordDebugTelemetry("platform_bridge_error", "screen_capture_kit",
                                              error.telemetryResult(), error.telemetryCode());
}

CaptureError systemError(int code) {
    return CaptureError{"POSIX", code, std::generic_category().message(code)};
}

// Captures the window with the options that keep its shadow and child windows and leave the
// cursor out. `done` runs on the capture service's queue.
void captureWindow(std::uint32_t windowNumber, std::function<void(Outcome)> done) {
    auto& capture = WindowCapture::current();
    capture.getShareableContent(
        false, true,
        [windowNumber, done = std::move(done)](std::optional<platform::ShareableContent> content,
                                               std::optional<CaptureError> error) {
            if (error) {
                done(WindowScreenshotError{Case::shareableContent, error});
                return;
            }
            if (!content) {
                done(WindowScreenshotError{Case::windowUnavailable});
                return;
            }
            auto found = std::find_if(content->windows.begin(), content->windows.end(),
                                      [&](const platform::ShareableWindow& window) {
                                          return window.windowID == windowNumber;
                                      });
            if (found == content->windows.end()) {
                done(WindowScreenshotError{Case::windowUnavailable});
                return;
            }
            WindowCapture::current().captureWindow(
                *found, platform::ScreenshotConfiguration{},
                [done](std::optional<CapturedImage> image, std::optional<CaptureError> failure) {
                    if (failure) {
                        done(WindowScreenshotError{Case::capture, failure});
                    } else if (!image) {
                        done(WindowScreenshotError{Case::missingImage});
                    } else {
                        done(std::move(*image));
                    }
                });
        });
}

std::variant<WindowScreenshotResult, WindowScreenshotError>
writeScreenshot(const CapturedImage& image, const std::optional<std::string>& applicationName,
                const std::optional<std::string>& windowTitle) {
    auto folder = screenshotFolder();
    auto stamp = platform::DateFormatter{timeStampPattern, "en_US_POSIX", std::nullopt}.string(
        platform::Clock::current().now());
    auto base = folder + "/" + screenshotBaseName(applicationName, windowTitle, stamp);
    auto data = platform::PNGEncoder::current().encodePNG(image);
    if (!data) {
        return WindowScreenshotError{Case::pngEncodingFailed};
    }
    // A name another save took meanwhile moves on to the next number.
    for (std::uint64_t number = 1;; ++number) {
        auto path = base + (number == 1 ? "" : " " + std::to_string(number)) + ".png";
        if (platform::fileStatus(path, platform::LinkHandling::noFollow)) {
            continue;
        }
        if (platform::writeNewFileAtomically(path, *data, 0644)) {
            return WindowScreenshotResult{platform::URL::fileURL(path).absoluteString()};
        }
        if (errno != EEXIST) {
            return WindowScreenshotError{Case::fileWrite, systemError(errno)};
        }
    }
}

template <class Result>
void finish(const std::function<void(Result)>& completion, Result result) {
    MainQueue::async([completion, result = std::move(result)] { completion(result); });
}

} // namespace

std::string WindowScreenshotError::localizedDescription() const {
    switch (kind) {
    case Case::shareableContent:
        // The display server asks no consent for window pictures here: there is nothing to allow.
        return describe("Tarvello could not read capturable windows from the display server. Try "
                        "again. ",
                        underlying);
    case Case::capture:
        return describe("Tarvello could not capture this window. ", underlying);
    case Case::fileWrite:
        return describe("Tarvello could not save the screenshot. ", underlying);
    case Case::windowUnavailable:
        return "The window is no longer available for capture.";
    case Case::missingImage:
        return "The capture finished without an image.";
    case Case::pngEncodingFailed:
        return "Tarvello could not encode the screenshot as PNG.";
    case Case::pasteboardWriteFailed:
        return "Tarvello could not write the screenshot to the clipboard.";
    }
    return {};
}

std::string WindowScreenshotError::telemetryResult() const {
    switch (kind) {
    case Case::shareableContent:
        return "permission_denied";
    case Case::capture:
        return "error";
    case Case::windowUnavailable:
        return "unavailable";
    case Case::missingImage:
        return "invalid_response";
    case Case::fileWrite:
    case Case::pngEncodingFailed:
    case Case::pasteboardWriteFailed:
        return "io_error";
    }
    return {};
}

std::string WindowScreenshotError::telemetryCode() const {
    switch (kind) {
    case Case::shareableContent:
        return carriedCode("shareable_content", underlying);
    case Case::capture:
        return carriedCode("capture", underlying);
    case Case::fileWrite:
        return carriedCode("file_write", underlying);
    case Case::windowUnavailable:
        return "window_unavailable";
    case Case::missingImage:
        return "missing_image";
    case Case::pngEncodingFailed:
        return "png_encoding_failed";
    case Case::pasteboardWriteFailed:
        return "pasteboard_write_failed";
    }
    return {};
}

void WindowScreenshotService::saveScreenshot(std::uint32_t windowNumber,
                                             std::optional<std::string> applicationName,
                                             std::optional<std::string> windowTitle,
                                             SaveCompletion completion) {
    TARVELLO_CHECK_MAIN_THREAD();
    using Answer = std::variant<WindowScreenshotResult, WindowScreenshotError>;
    captureWindow(windowNumber, [completion = std::move(completion),
                                 applicationName = std::move(applicationName),
                                 windowTitle = std::move(windowTitle)](Outcome outcome) {
        Answer answer = WindowScreenshotError{};
        if (auto* error = std::get_if<WindowScreenshotError>(&outcome)) {
            answer = *error;
        } else {
            answer =
                writeScreenshot(std::get<CapturedImage>(outcome), applicationName, windowTitle);
        }
        if (auto* error = std::get_if<WindowScreenshotError>(&answer)) {
            report(*error);
        }
        finish<Answer>(completion, std::move(answer));
    });
}

void WindowScreenshotService::copyScreenshotToPasteboard(std::uint32_t windowNumber,
                                                         CopyCompletion completion) {
    TARVELLO_CHECK_MAIN_THREAD();
    using Answer = std::optional<WindowScreenshotError>;
    captureWindow(windowNumber, [completion = std::move(completion)](Outcome outcome) {
        if (auto* error = std::get_if<WindowScreenshotError>(&outcome)) {
            report(*error);
            finish<Answer>(completion, *error);
            return;
        }
        auto image = std::make_shared<CapturedImage>(std::move(std::get<CapturedImage>(outcome)));
        MainQueue::async([completion, image] {
            Answer answer;
            auto data = platform::PNGEncoder::current().encodePNG(*image);
            if (!data) {
                answer = WindowScreenshotError{Case::pngEncodingFailed};
            } else if (!platform::Pasteboard::general().writeData(platform::PasteboardTypes::png,
                                                                  std::move(*data))) {
                // The previous contents stay: a refused copy never empties the clipboard.
                answer = WindowScreenshotError{Case::pasteboardWriteFailed};
            }
            if (answer) {
                report(*answer);
            }
            completion(answer);
        });
    });
}

WindowScreenshotService& WindowScreenshotService::shared() {
    return serviceSlot().get();
}

platform::ServiceSlot<WindowScreenshotService>& WindowScreenshotService::serviceSlot() {
    static platform::ServiceSlot<WindowScreenshotService> slot(
        [] { return std::make_shared<WindowScreenshotService>(); });
    return slot;
}

std::string screenshotFolder() {
    using platform::StandardFolders;
    for (const auto& folder : {StandardFolders::desktop(), StandardFolders::pictures()}) {
        if (platform::isDirectory(folder)) {
            return folder;
        }
    }
    return StandardFolders::temporary();
}

std::string screenshotNamePart(const std::optional<std::string>& text, std::string_view fallback) {
    auto cleaned = platform::trimmingWhitespaceAndNewlines(
        sanitizedDisplayText(text ? std::optional<std::string_view>(*text) : std::nullopt,
                             maximumNamePartLength)
            .value_or(""));
    if (cleaned.empty()) {
        cleaned = fallback;
    }
    std::string safe;
    for (auto character : platform::decodeUTF8(cleaned)) {
        if (isUnsafeInFileName(character)) {
            safe.push_back(' ');
        } else {
            platform::appendUTF8(safe, character);
        }
    }
    safe = platform::trimmingWhitespaceAndNewlines(safe);
    return safe.empty() ? std::string(fallback) : safe;
}

namespace {

// Cuts both parts on character boundaries so that together they take at most `bytes` bytes.
void fitNamePartsInBytes(std::string& application, std::string& title, std::size_t bytes) {
    if (application.size() + title.size() <= bytes) {
        return;
    }
    // The shorter part keeps its length while it fits in half; the longer one takes the rest.
    auto half = bytes / 2;
    std::size_t applicationBytes = half;
    if (application.size() <= half) {
        applicationBytes = application.size();
    } else if (title.size() <= bytes - half) {
        applicationBytes = bytes - title.size();
    }
    auto cut = [](std::string& part, std::size_t budget) {
        part = platform::trimmingWhitespaceAndNewlines(
            std::string(platform::prefixGraphemesWithinBytes(part, budget)));
    };
    cut(application, applicationBytes);
    cut(title, bytes - applicationBytes);
}

} // namespace

std::string screenshotBaseName(const std::optional<std::string>& applicationName,
                               const std::optional<std::string>& windowTitle,
                               std::string_view timeStamp) {
    auto application = screenshotNamePart(applicationName, "Window");
    auto title = screenshotNamePart(windowTitle, "");
    constexpr std::string_view separator = " - ";
    auto fixed = std::string_view(fileNamePrefix).size() + separator.size() + timeStamp.size() +
                 (title.empty() ? 0 : separator.size());
    auto limit = maximumFileNameBytes - reservedSuffixBytes;
    fitNamePartsInBytes(application, title, limit > fixed ? limit - fixed : 0);
    if (application.empty()) {
        application = "Window";
    }
    auto name = fileNamePrefix + application;
    if (!title.empty()) {
        name += std::string(separator) + title;
    }
    return name + std::string(separator) + std::string(timeStamp);
}

} // namespace tarvello
