// Hint mode as a person meets it: the program in an X11 session on the test desktop, in front of
// it a real application, the trigger (the left Alt key) tapped through XTest by key code as a
// keyboard sends it. Timed from the key's release to the overlay's map and to the first frame
// whose labels' pixels stand on the screen, read from the root window (XGetImage), over
// gnome-calculator, the GTK widget factory and a generated window of about 50,000 objects. The
// first tap after the program's start is told apart from the taps after it.
#include "platform/desktop/KeyCodes.h"
#include "platform/x11/LargeGtkWindow.h"
#include "platform/x11/X11InputStream.h"
#include "support/TemporaryFolder.h"
#include "support/TestDesktop.h"

#include "e2e/X11SessionProgram.h"

#include "BenchGoal.h"
#include "BenchWindowControls.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tarvello;
using namespace tarvello::testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int tapsAfterTheFirst = 10;
// Labels are small: a few hundred changed pixels are a frame with labels, not a caret's blink.
constexpr std::int64_t labelPixels = 300;

struct Region {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

// The test desktop's X server as the benchmark reads it: the root's pixels and the windows that
// map on it.
class ScreenWatch final {
public:
    explicit ScreenWatch(const TestDesktop& desktop)
        : connection_(xcb_connect(desktop.display().c_str(), nullptr)) {
        if (xcb_connection_has_error(connection_)) {
            return;
        }
        auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        root_ = screen->root;
        // The bar stands along the bottom; a clock there changes on its own.
        screenWidth_ = screen->width_in_pixels;
        screenHeight_ = std::max(0, screen->height_in_pixels - barHeight);
        std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~ScreenWatch() { xcb_disconnect(connection_); }
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    bool usable() const { return root_ != 0; }

    // The part of the window's frame on the screen above the bar.
    std::optional<Region> frameOf(std::uint32_t window) {
        auto* geometry =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        auto* place = xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
        std::optional<Region> frame;
        if (geometry && place) {
            int left = std::max(0, int(place->dst_x));
            int top = std::max(0, int(place->dst_y));
            int right = std::min(screenWidth_, place->dst_x + geometry->width);
            int bottom = std::min(screenHeight_, place->dst_y + geometry->height);
            if (right > left && bottom > top) {
                frame = Region{std::int16_t(left), std::int16_t(top), std::uint16_t(right - left),
                               std::uint16_t(bottom - top)};
            }
        }
        std::free(geometry);
        std::free(place);
        return frame;
    }

    std::vector<std::uint32_t> pixels(const Region& region) {
        auto* reply =
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_,
                                              region.x, region.y, region.width, region.height, ~0u),
                                nullptr);
        std::vector<std::uint32_t> image;
        if (reply) {
            auto length = xcb_get_image_data_length(reply) / 4;
            image.resize(std::size_t(length));
            std::memcpy(image.data(), xcb_get_image_data(reply), image.size() * 4);
            std::free(reply);
        }
        return image;
    }

    // Whether a window without the window manager's frame (an overlay) mapped since last asked.
    bool overlayMapped() {
        bool mapped = false;
        while (auto* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                mapped =
                    mapped || reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
            }
            std::free(event);
        }
        return mapped;
    }

    // Presses or lets go a key by its code and waits until the server has handled it.
    void sendKey(std::uint8_t code, bool press) {
        xcb_test_fake_input(connection_, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code,
                            XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
};

std::int64_t changed(const std::vector<std::uint32_t>& before,
                     const std::vector<std::uint32_t>& after) {
    if (before.size() != after.size()) {
        return std::int64_t(std::max(before.size(), after.size()));
    }
    std::int64_t count = 0;
    for (std::size_t index = 0; index < before.size(); ++index) {
        count += (before[index] & 0xFFFFFF) != (after[index] & 0xFFFFFF);
    }
    return count;
}

struct Tap {
    std::optional<double> mappedMilliseconds;
    std::optional<double> paintedMilliseconds;
    Clock::time_point released;
};

struct TapKeys {
    std::uint8_t trigger = 0;
    std::uint8_t escape = 0;
};

// Waits until the region holds still (the application idle) and gives its pixels.
std::vector<std::uint32_t> stillPixels(ScreenWatch& screen, const Region& region) {
    auto previous = screen.pixels(region);
    for (auto until = Clock::now() + 3s; Clock::now() < until;) {
        std::this_thread::sleep_for(50ms);
        auto now = screen.pixels(region);
        if (changed(previous, now) == 0) {
            return now;
        }
        previous = std::move(now);
    }
    return previous;
}

// One tap of the trigger and the labels it brings, which Escape then takes away.
Tap tapOnce(ScreenWatch& screen, const Region& region, const TapKeys& keys) {
    auto before = stillPixels(screen, region);
    screen.overlayMapped();
    screen.sendKey(keys.trigger, true);
    std::this_thread::sleep_for(80ms);
    // An overlay mapped while the key is held counts as mapped at the release.
    bool mappedEarly = screen.overlayMapped();
    screen.sendKey(keys.trigger, false);
    const auto released = Clock::now();
    auto since = [&] {
        return std::chrono::duration<double, std::milli>(Clock::now() - released).count();
    };
    Tap tap;
    tap.released = released;
    if (mappedEarly) {
        tap.mappedMilliseconds = 0;
    }
    while (!tap.paintedMilliseconds && Clock::now() - released < 3s) {
        if (!tap.mappedMilliseconds && screen.overlayMapped()) {
            tap.mappedMilliseconds = since();
        }
        // Toolkits redraw their mnemonics as Alt goes down and up: only pixels that change once
        // an overlay stands are the labels'.
        if (tap.mappedMilliseconds && changed(before, screen.pixels(region)) >= labelPixels) {
            tap.paintedMilliseconds = since();
        }
        std::this_thread::sleep_for(1ms);
    }
    screen.sendKey(keys.escape, true);
    screen.sendKey(keys.escape, false);
    for (auto until = Clock::now() + 3s;
         Clock::now() < until && changed(before, screen.pixels(region)) >= labelPixels;) {
        std::this_thread::sleep_for(20ms);
    }
    return tap;
}

struct Target {
    int pid = 0;
    std::uint32_t window = 0;
};

Target startTarget(TestDesktop& desktop, const std::string& folder, std::int64_t which) {
    Target target;
    if (which == 2) {
        auto large = LargeGtkWindow::show(desktop, folder, 2375);
        target = large ? Target{large->processIdentifier, large->window} : Target{};
    } else {
        auto pid = desktop.launch(which == 0 ? "gnome-calculator" : "gtk3-widget-factory", {});
        target = {pid.value_or(0), pid ? desktop.waitForWindow(*pid).value_or(0) : 0};
    }
    auto started = Clock::now();
    if (target.window && !bench::waitForWindowControls(desktop, target.pid, target.window)) {
        target.window = 0;
    }
    std::fprintf(stderr, "controls on the bus %.0f ms after the map\n",
                 std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    return target;
}

// The program's own steps of the tap (its "[HintTrace]" lines, on the same monotonic clock),
// each in milliseconds from the release; the lines already shown are skipped.
void printProgramSteps(const std::string& errors, std::size_t& shown, Clock::time_point released) {
    const double releasedAt =
        std::chrono::duration<double, std::milli>(released.time_since_epoch()).count();
    for (auto start = errors.find("[HintTrace] ", shown); start != std::string::npos;
         start = errors.find("[HintTrace] ", start + 1)) {
        auto end = errors.find('\n', start);
        if (end == std::string::npos) {
            break;
        }
        char step[64] = {};
        double at = 0;
        if (std::sscanf(errors.c_str() + start, "[HintTrace] %63s %lf", step, &at) == 2) {
            std::fprintf(stderr, "    %-16s %+8.1f\n", step, at - releasedAt);
        }
        shown = end;
    }
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    auto index = std::size_t(share * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void BM_HintLabelsFromTheTriggerRelease(benchmark::State& state) {
    auto* desktop = TestDesktop::shared();
    if (!desktop) {
        state.SkipWithError("no test desktop");
        return;
    }
    TemporaryFolder folder;
    auto target = startTarget(*desktop, folder.path(), state.range(0));
    if (!target.window) {
        state.SkipWithError("no application window");
        return;
    }
    switchAutoRepeatOff(*desktop);
    desktop->run("xdotool", {"windowactivate", "--sync", std::to_string(target.window)});
    TemporaryFolder runtime;
    const bool tracing = std::getenv("HINT_TAP_TRACE") != nullptr;
    std::map<std::string, std::string> environment;
    if (tracing) {
        environment["TARVELLO_HINT_TRACE"] = "1";
    }
    X11SessionProgram program(runtime, *desktop, "<key>TarvelloHintModeEnabled</key><true/>",
                              environment);
    ScreenWatch screen(*desktop);
    auto input = platform::X11InputStream::open(desktop->display());
    auto region = screen.usable() ? screen.frameOf(target.window) : std::nullopt;
    if (!program.waitUntilReady() || !region || !input) {
        state.SkipWithError("the program, the screen or the keymap did not come");
        desktop->stop(target.pid);
        return;
    }
    TapKeys keys{
        std::uint8_t(input->keyTable()->x11KeyCode(platform::KeyCode::leftOption).value_or(0)),
        std::uint8_t(input->keyTable()->x11KeyCode(platform::KeyCode::escape).value_or(0))};
    waitForKeyboard(*desktop, true, "the keyboard free");
    std::vector<Tap> taps;
    std::size_t stepsShown = 0;
    for (auto _ : state) {
        for (int tap = 0; tap <= tapsAfterTheFirst; ++tap) {
            taps.push_back(tapOnce(screen, *region, keys));
            if (tracing) {
                std::fprintf(stderr, "tap %d: mapped %.1f painted %.1f\n", tap,
                             taps.back().mappedMilliseconds.value_or(-1),
                             taps.back().paintedMilliseconds.value_or(-1));
                printProgramSteps(program.errors(), stepsShown, taps.back().released);
            }
            waitForKeyboard(*desktop, true, "the keyboard free");
        }
    }
    desktop->stop(target.pid);
    std::vector<double> painted;
    std::vector<double> mapped;
    for (std::size_t index = 1; index < taps.size(); ++index) {
        if (!taps[index].paintedMilliseconds) {
            state.SkipWithError("a tap brought no labels within 3 s");
            return;
        }
        painted.push_back(*taps[index].paintedMilliseconds);
        mapped.push_back(taps[index].mappedMilliseconds.value_or(-1));
    }
    if (!taps.front().paintedMilliseconds) {
        state.SkipWithError("the first tap brought no labels within 3 s");
        return;
    }
    state.counters["first_tap_ms"] = *taps.front().paintedMilliseconds;
    state.counters["painted_median_ms"] = percentile(painted, 0.5);
    state.counters["painted_p90_ms"] = percentile(painted, 0.9);
    state.counters["mapped_median_ms"] = percentile(mapped, 0.5);
}
BENCHMARK(BM_HintLabelsFromTheTriggerRelease)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The calculator's and the widget factory's labels within 100 ms of the release, the first tap
// after the start too; the large window's within 200 ms.
struct TapGoals {
    TapGoals(const std::string& run, double milliseconds)
        : first{run, bench::counterAtMost("first_tap_ms", milliseconds)},
          median{run, bench::counterAtMost("painted_median_ms", milliseconds)},
          slow{run, bench::counterAtMost("painted_p90_ms", milliseconds)} {}
    bench::Goal first;
    bench::Goal median;
    bench::Goal slow;
};
const TapGoals calculatorGoals{"BM_HintLabelsFromTheTriggerRelease/0/iterations:1/real_time", 100};
const TapGoals factoryGoals{"BM_HintLabelsFromTheTriggerRelease/1/iterations:1/real_time", 100};
const TapGoals largeGoals{"BM_HintLabelsFromTheTriggerRelease/2/iterations:1/real_time", 200};

} // namespace

// A main of its own: the test build compiles this file apart from the batched ones, whose
// namespace directives the test headers here would trip over.
int main(int argc, char** argv) {
    // Signal delivery of the bus client needs the toolkit's application object.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
