#include "tracking/WindowScreenshotService.h"
#include "diagnostics/DebugTelemetry.h"
#include "platform/core/DispatchQueue.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/URL.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedPasteboard.h"
#include "platform/text/DateFormatter.h"
#include "platform/ui/QtPNGEncoder.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;
namespace fs = std::filesystem;
using Case = WindowScreenshotError::Case;

namespace {

constexpr const char* stamp = "2026-03-02 14.03.09";

class WindowScreenshotServiceTest : public ::testing::Test {
protected:
    WindowScreenshotServiceTest() {
        fs::create_directories(home / "Desktop");
        fs::create_directories(home / "Pictures");
        fs::create_directories(temporary);
        env.process().setEnvironmentValue("HOME", home.string());
        env.process().setEnvironmentValue("XDG_CONFIG_HOME", (home / ".config").string());
        env.process().setEnvironmentValue("TMPDIR", temporary.string());
        env.scheduler().setWallClock(
            *DateFormatter{"yyyy-MM-dd HH.mm.ss", "en_US_POSIX", std::nullopt}.date(stamp));
        sim->addDisplay(DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
        sim->launchApplication(ApplicationSetup{
            .processIdentifier = 501,
            .bundleIdentifier = "com.apple.Safari",
            .windows = {WindowSetup{.number = 11, .frame = {100, 100, 400, 300}}}});
        previousRecorder = TarvelloDiagnostics::installDebugTelemetryRecorder(
            [this](const DebugTelemetryEvent& event) { telemetry.push_back(event); });
    }
    ~WindowScreenshotServiceTest() override {
        TarvelloDiagnostics::installDebugTelemetryRecorder(previousRecorder);
        fs::remove_all(root);
    }

    std::variant<WindowScreenshotResult, WindowScreenshotError>
    save(std::optional<std::string> application = "Safari",
         std::optional<std::string> title = "Docs: A/B") {
        std::vector<std::variant<WindowScreenshotResult, WindowScreenshotError>> answers;
        bool onMainThread = true;
        service.saveScreenshot(11, application, title, [&](auto answer) {
            onMainThread = onMainThread && MainQueue::isMainThread();
            answers.push_back(std::move(answer));
        });
        env.scheduler().runUntilIdle();
        EXPECT_EQ(answers.size(), 1u);
        EXPECT_TRUE(onMainThread);
        return answers.empty() ? WindowScreenshotError{} : answers.front();
    }
    std::string
    savedPath(const std::variant<WindowScreenshotResult, WindowScreenshotError>& answer) {
        auto* result = std::get_if<WindowScreenshotResult>(&answer);
        EXPECT_TRUE(result);
        auto url = result ? URL::parse(result->fileURL) : std::nullopt;
        EXPECT_TRUE(url && url->isFileURL());
        return url ? url->path() : std::string();
    }
    WindowScreenshotError
    failure(const std::variant<WindowScreenshotResult, WindowScreenshotError>& answer) {
        auto* error = std::get_if<WindowScreenshotError>(&answer);
        EXPECT_TRUE(error);
        return error ? *error : WindowScreenshotError{};
    }
    void writeUserDirs(const std::string& desktop) {
        fs::create_directories(home / ".config");
        ASSERT_TRUE(writeFileAtomically((home / ".config" / "user-dirs.dirs").string(),
                                        "XDG_DESKTOP_DIR=\"" + desktop + "\"\n"));
    }

    TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
    ScopedServiceOverride<WindowCapture> capture{sim->windowCapture()};
    ScopedServiceOverride<PNGEncoder> encoder{std::make_shared<QtPNGEncoder>()};
    std::shared_ptr<SimulatedPasteboard> pasteboard = SimulatedPasteboard::makeGeneral();
    ScopedServiceOverride<Pasteboard> installedPasteboard{pasteboard};
    fs::path root = fs::temp_directory_path() /
                    ("tarvello-screenshots-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path home = root / "home";
    fs::path temporary = root / "tmp";
    WindowScreenshotService service;
    std::vector<DebugTelemetryEvent> telemetry;
    TarvelloDiagnostics::DebugTelemetryRecorder previousRecorder;
};

TEST(WindowScreenshotNameTest, NamePartsAreCleanedCutAndMadeSafe) {
    struct Case {
        const char* name;
        std::optional<std::string> application;
        std::optional<std::string> title;
        std::string expected;
    } cases[] = {
        {"colon and slash each a space", "Safari", "Docs: A/B",
         "Tarvello Screenshot - Safari - Docs  A B - 2026-03-02 14.03.09"},
        {"no application", std::nullopt, "Notes",
         "Tarvello Screenshot - Window - Notes - 2026-03-02 14.03.09"},
        {"blank application", "  \n ", std::nullopt,
         "Tarvello Screenshot - Window - 2026-03-02 14.03.09"},
        {"only unsafe characters", "/:*?", "",
         "Tarvello Screenshot - Window - 2026-03-02 14.03.09"},
        {"every unsafe character", "a/b\\c?d%e*f|g\"h<i>j:k,l", "  ",
         "Tarvello Screenshot - a b c d e f g h i j k l - 2026-03-02 14.03.09"},
        {"long title cut to 80", "Editor", std::string(100, 'x'),
         "Tarvello Screenshot - Editor - " + std::string(80, 'x') + " - 2026-03-02 14.03.09"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(screenshotBaseName(test.application, test.title, stamp), test.expected)
            << test.name;
    }
}

std::string repeated(std::string_view text, int count) {
    std::string result;
    for (int index = 0; index < count; ++index) {
        result += text;
    }
    return result;
}

TEST(WindowScreenshotNameTest, LongNonLatinNamesAreCutOnCharactersToFitAFileName) {
    // 80 CJK characters take 240 bytes, far past a file name's 255 with everything else.
    const std::string wide = repeated("\u6587", 80);
    const std::string accented = repeated("e\u0301", 80);
    struct Case {
        const char* name;
        std::string application;
        std::string title;
        std::string expected;
    } cases[] = {
        {"short application, long title", "Editor", wide,
         "Tarvello Screenshot - Editor - " + repeated("\u6587", 59) + " - " + stamp},
        {"both long share the room", wide, wide,
         "Tarvello Screenshot - " + repeated("\u6587", 30) + " - " + repeated("\u6587", 30) +
             " - " + stamp},
        {"an accent stays with its letter", "Editor", accented,
         "Tarvello Screenshot - Editor - " + repeated("e\u0301", 59) + " - " + stamp},
    };
    for (const auto& test : cases) {
        auto name = screenshotBaseName(test.application, test.title, stamp);
        EXPECT_EQ(name, test.expected) << test.name;
        EXPECT_LE((name + " 18446744073709551615.png").size(), 255u) << test.name;
    }
}

TEST_F(WindowScreenshotServiceTest, SavesAWindowWhoseTitleIsLongInBytes) {
    auto path = savedPath(save(repeated("\u6587", 80), repeated("\u6587", 80)));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_LE(fs::path(path).filename().string().size(), 255u);
}

TEST_F(WindowScreenshotServiceTest, SavesOnTheDesktopWithTheNextFreeNumber) {
    auto first = savedPath(save());
    EXPECT_EQ(first, (home / "Desktop" /
                      "Tarvello Screenshot - Safari - Docs  A B - 2026-03-02 14.03.09.png")
                         .string());
    EXPECT_EQ(fs::path(savedPath(save())).filename(),
              "Tarvello Screenshot - Safari - Docs  A B - 2026-03-02 14.03.09 2.png");
    EXPECT_EQ(fs::path(savedPath(save())).filename(),
              "Tarvello Screenshot - Safari - Docs  A B - 2026-03-02 14.03.09 3.png");

    auto bytes = readFile(first);
    ASSERT_TRUE(bytes);
    QByteArray data(bytes->data(), static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "png");
    EXPECT_EQ(reader.size(), QSize(800, 600)); // the window at its display's scale
    EXPECT_TRUE(telemetry.empty());
    auto configurations = sim->windowCapture()->configurations();
    ASSERT_FALSE(configurations.empty());
    EXPECT_FALSE(configurations.front().showsCursor);
    EXPECT_FALSE(configurations.front().ignoresShadows);
    EXPECT_TRUE(configurations.front().includesChildWindows);
}

TEST_F(WindowScreenshotServiceTest, WithoutADesktopPicturesThenTheTemporaryFolder) {
    fs::remove(home / "Desktop");
    ASSERT_TRUE(writeFileAtomically((home / "Desktop").string(), "a file, not a folder"));
    EXPECT_EQ(fs::path(savedPath(save())).parent_path(), home / "Pictures");
    fs::remove_all(home / "Pictures");
    EXPECT_EQ(fs::path(savedPath(save())).parent_path(), temporary);
}

TEST_F(WindowScreenshotServiceTest, EachFailureHasItsTextAndTelemetry) {
    auto& simulated = *sim->windowCapture();
    std::string longDomain(80, 'd');
    struct Failure {
        const char* name;
        std::function<void()> arrange;
        WindowScreenshotError::Case kind;
        std::string text;
        std::string result;
        std::string code;
    } failures[] = {
        {"recording refused",
         [&] {
             simulated.failShareableContent(CaptureError{"SCStream", -3801, "Denied."});
         },
         Case::shareableContent,
         "Tarvello could not read capturable windows from the display server. Try again. Denied.",
         "permission_denied", "shareable_content_SCStream.-3801"},
        {"a domain too long for the code",
         [&] {
             simulated.failShareableContent(CaptureError{longDomain, 1, "No."});
         },
         Case::shareableContent, "", "permission_denied",
         ("shareable_content_" + longDomain).substr(0, 64)},
        {"window closed",
         [&] {
             simulated.failShareableContent(std::nullopt);
             sim->closeWindow(11);
         },
         Case::windowUnavailable, "The window is no longer available for capture.", "unavailable",
         "window_unavailable"},
        {"capture fails",
         [&] {
             sim->openWindow(501, WindowSetup{.number = 11, .frame = {100, 100, 400, 300}});
             simulated.failCapture(CaptureError{"SCStream", 7, "Stopped."});
         },
         Case::capture, "Tarvello could not capture this window. Stopped.", "error",
         "capture_SCStream.7"},
        {"no image",
         [&] {
             simulated.failCapture(std::nullopt);
             simulated.setCaptureYieldsNoImage(true);
         },
         Case::missingImage, "The capture finished without an image.", "invalid_response",
         "missing_image"},
    };
    for (const auto& test : failures) {
        SCOPED_TRACE(test.name);
        telemetry.clear();
        test.arrange();
        auto error = failure(save());
        EXPECT_EQ(error.kind, test.kind);
        if (!test.text.empty()) {
            EXPECT_EQ(error.localizedDescription(), test.text);
        }
        ASSERT_EQ(telemetry.size(), 1u);
        EXPECT_EQ(telemetry.front(),
                  (DebugTelemetryEvent{"platform_bridge_error", "screen_capture_kit", test.result,
                                       test.code}));
    }
}

TEST_F(WindowScreenshotServiceTest, AnUnwritableFolderIsAFileWriteErrorAndLeavesNoFile) {
    writeUserDirs("/proc/self"); // a folder nobody can write into, not even root
    auto error = failure(save());
    EXPECT_EQ(error.kind, Case::fileWrite);
    ASSERT_TRUE(error.underlying);
    EXPECT_EQ(error.localizedDescription(),
              "Tarvello could not save the screenshot. " + error.underlying->localizedDescription);
    ASSERT_EQ(telemetry.size(), 1u);
    EXPECT_EQ(telemetry.front().result, "io_error");
    EXPECT_TRUE(telemetry.front().code.starts_with("file_write_POSIX."));
    EXPECT_TRUE(fs::is_empty(home / "Desktop"));
}

TEST_F(WindowScreenshotServiceTest, CopyingReplacesTheClipboardOrLeavesItAsItWas) {
    pasteboard->writeString("kept");
    std::vector<std::optional<WindowScreenshotError>> answers;
    auto copy = [&] {
        service.copyScreenshotToPasteboard(11, [&](auto answer) {
            EXPECT_TRUE(MainQueue::isMainThread());
            answers.push_back(answer);
        });
        env.scheduler().runUntilIdle();
    };
    pasteboard->setRefusesWrites(true);
    copy();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers.back());
    EXPECT_EQ(answers.back()->kind, Case::pasteboardWriteFailed);
    EXPECT_EQ(pasteboard->items()->front().string(PasteboardTypes::string), "kept");
    EXPECT_EQ(telemetry.back().code, "pasteboard_write_failed");

    pasteboard->setRefusesWrites(false);
    copy();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers.back());
    auto items = pasteboard->items();
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ(items->front().types(), (std::vector<std::string>{PasteboardTypes::png}));
    EXPECT_TRUE(items->front().data(PasteboardTypes::png)->starts_with("\x89PNG"));
}

} // namespace
