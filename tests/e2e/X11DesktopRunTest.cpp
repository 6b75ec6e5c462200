#include "support/ProgramRun.h"
#include "support/SanitizerReport.h"
#include "support/TemporaryFolder.h"
#include "support/TestDesktop.h"
#include "support/TestPaths.h"

#include "ProgramEnvironment.h"
#include "X11SessionProgram.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>

using tarvello::testing::normalRuntimeEnvironment;
using tarvello::testing::ownProgramPath;
using tarvello::testing::picturedAfter;
using tarvello::testing::ProgramResult;
using tarvello::testing::runProgram;
using tarvello::testing::TemporaryFolder;
using tarvello::testing::TestDesktop;
using tarvello::testing::x11RunEnvironment;

namespace {

constexpr int barHeight = 42;

// The bar's left half holds window items: icons and titles drawn over its background, the
// colour of the bar's middle. An empty bar has only its Launcher button there, and the
// permission notice shown in place of the windows is text and grey buttons: the xterms' icons
// are the only strong colours.
bool showsWindowItems(const QImage& screen) {
    int top = screen.height() - barHeight;
    QColor background = screen.pixelColor(screen.width() * 3 / 5, top + barHeight / 2);
    if (qGray(background.rgb()) < 100) {
        return false; // no light bar along the bottom
    }
    int drawnColumns = 0;
    int colouredPixels = 0;
    for (int x = 56; x < screen.width() / 2; ++x) {
        bool drawn = false;
        for (int y = top + 8; y < screen.height() - 8; ++y) {
            QColor pixel = screen.pixelColor(x, y);
            drawn = drawn || std::abs(qGray(pixel.rgb()) - qGray(background.rgb())) > 60;
            colouredPixels += pixel.hsvSaturation() > 150 && pixel.value() > 80 ? 1 : 0;
        }
        drawnColumns += drawn ? 1 : 0;
    }
    return drawnColumns >= 60 && colouredPixels >= 40;
}

class X11DesktopRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop);
        for (auto [title, place] : {std::pair{"first", "+40+60"}, std::pair{"second", "+480+60"}}) {
            auto pid =
                desktop->launch("xterm", {"-T", title, "-geometry", std::string("60x10") + place});
            ASSERT_TRUE(pid && desktop->waitForWindow(*pid));
            terminals.push_back(*pid);
        }
    }
    void TearDown() override {
        for (int pid : terminals) {
            desktop->stop(pid);
        }
    }

public:
    void serverGone() { terminals.clear(); } // the terminals went with their server

protected:
    TestDesktop* desktop = TestDesktop::shared();
    std::vector<int> terminals;
    TemporaryFolder folder;
};

TEST_F(X11DesktopRunTest, TheBarShowsTheSessionsOwnWindows) {
    auto picture = folder / "Screenshots/screen-1.png";
    auto pictured = picturedAfter("[Workspace] attached tarvello", picture, showsWindowItems);
    auto running = runProgram(ownProgramPath(folder.path()), {"--tarvello-x11-desktop"},
                              x11RunEnvironment(folder, *desktop, true), 180, pictured, SIGTERM);
    EXPECT_TRUE(running.stoppedWhenReady) << running.standardOutput << running.standardError;
    EXPECT_EQ(running.exitCode, 0) << running.standardError;
    EXPECT_NE(running.standardOutput.find("[Desktop] the X11 desktop, as the launch asks\n"),
              std::string::npos)
        << running.standardOutput;
    const auto kept = std::filesystem::path(tarvello::testing::buildDirectory()) / "test-output" /
                      "e2e" / "x11-desktop-bar.png";
    std::filesystem::create_directories(kept.parent_path());
    std::filesystem::copy_file(picture, kept, std::filesystem::copy_options::overwrite_existing);
}

// The strip at the bar's right end is Show Desktop: a click puts the windows aside through the
// window manager, a second brings them back.
TEST_F(X11DesktopRunTest, TheShowDesktopStripPutsTheWindowsAsideAndBack) {
    tarvello::testing::X11SessionProgram program(folder, *desktop, "");
    ASSERT_TRUE(program.waitUntilReady() && program.waitForOutput("[Launch] first bar shown"))
        << program.outputs();
    auto showing = [&] {
        auto text = desktop->run("xprop", {"-root", "_NET_SHOWING_DESKTOP"}).value_or("");
        return text.find("= 1") != std::string::npos;
    };
    const std::vector<std::string> click{"mousemove", std::to_string(desktop->screenWidth() - 6),
                                         std::to_string(desktop->screenHeight() - barHeight / 2),
                                         "click", "1"};
    ASSERT_TRUE(desktop->run("xdotool", click));
    bool aside = tarvello::testing::eventually(showing, "the desktop shown");
    ASSERT_TRUE(desktop->run("xdotool", click));
    bool back = tarvello::testing::eventually([&] { return !showing(); }, "the windows back");
    if (!aside || !back) {
        desktop->run("wmctrl", {"-k", "off"});
    }
    EXPECT_TRUE(aside && back) << program.outputs();
}

// The program's windows carry its own picture, which the window manager and the bar show: the
// middle of the largest one is the dark blue of its ground.
TEST_F(X11DesktopRunTest, TheProgramsWindowsCarryItsIcon) {
    // Its resources beside the copy of the program, as they are beside the program.
    std::filesystem::create_directory_symlink(
        std::filesystem::path(tarvello::testing::programPath("tarvello")).parent_path() /
            "Resources",
        folder / "Resources");
    tarvello::testing::X11SessionProgram program(folder, *desktop, "");
    ASSERT_TRUE(program.waitUntilReady() && program.waitForOutput("[Launch] first bar shown"))
        << program.outputs();
    // The bar, beside the toolkit's own unmapped window of the same name.
    std::string text;
    std::stringstream windows(
        desktop->run("xdotool", {"search", "--name", "^Tarvello$"}).value_or(""));
    for (std::string window; text.empty() && std::getline(windows, window);) {
        auto icon =
            desktop
                ->run("xprop", {"-id", window, "-f", "_NET_WM_ICON", "32c", " $0+", "_NET_WM_ICON"})
                .value_or("");
        if (icon.find("not found") == std::string::npos) {
            text = icon;
        }
    }
    std::vector<std::uint32_t> words;
    std::stringstream numbers(text.substr(std::min(text.size(), text.find(' '))));
    for (std::string number; std::getline(numbers, number, ',');) {
        words.push_back(std::uint32_t(std::stoul(number)));
    }
    // Pictures one after another: width, height, then its pixels.
    std::size_t largest = 0;
    for (std::size_t at = 0; at + 2 <= words.size() && words[at] && words[at + 1];
         at += 2 + std::size_t(words[at]) * words[at + 1]) {
        if (words[at] > words[largest]) {
            largest = at;
        }
    }
    ASSERT_GE(words.size(), 2u) << text;
    const auto width = words[largest];
    const auto height = words[largest + 1];
    ASSERT_GE(words.size(), largest + 2 + std::size_t(width) * height) << text;
    const QColor middle =
        QColor::fromRgba(words[largest + 2 + (height * 35 / 100) * width + width / 2]);
    EXPECT_EQ(middle.alpha(), 255);
    EXPECT_GT(middle.blue(), middle.red());
    EXPECT_LT(middle.value(), 130) << middle.name().toStdString();
}

// The X server dies under the running program: it ends, saying why in one line, however its
// connections learn of it first (a write to the dead server used to end it by SIGPIPE, silently).
void expectOneLineWhenTheServerGoes(X11DesktopRunTest& test, TestDesktop& desktop,
                                    TemporaryFolder& folder, bool withSessionBus) {
    bool killed = false;
    auto environment = x11RunEnvironment(folder, desktop, withSessionBus);
    environment["ASAN_OPTIONS"] = tarvello::testing::withUnnamedFrames(environment["ASAN_OPTIONS"]);
    auto running =
        runProgram(ownProgramPath(folder.path()), {"--tarvello-x11-desktop"}, environment, 180,
                   [&](const ProgramResult& soFar) {
                       if (!killed && soFar.standardOutput.find("[Workspace] attached tarvello") !=
                                          std::string::npos) {
                           killed = true;
                           desktop.killServer();
                       }
                       return false;
                   });
    test.serverGone();
    ASSERT_TRUE(killed) << running.standardOutput << running.standardError;
    EXPECT_FALSE(running.timedOut);
    EXPECT_NE(running.exitCode, 0) << running.standardError;
    EXPECT_EQ(running.standardError.find("Sanitizer"), std::string::npos)
        << tarvello::testing::withNamedFrames(running.standardError);
    EXPECT_EQ(running.standardError.find("runtime error"), std::string::npos)
        << running.standardError;
    // The toolkit or the desktop, whichever hears it first, says why.
    const auto& said = running.standardError;
    EXPECT_TRUE(said.find("The X11 connection broke") != std::string::npos ||
                said.find("the X server went away") != std::string::npos)
        << said;
}

TEST_F(X11DesktopRunTest, TheXServerGoingAwayEndsTheProgramWithOneLine) {
    expectOneLineWhenTheServerGoes(*this, *desktop, folder, false);
}

TEST_F(X11DesktopRunTest, TheXServerGoingAwayEndsTheProgramWithOneLineOnASessionBus) {
    expectOneLineWhenTheServerGoes(*this, *desktop, folder, true);
}

} // namespace
