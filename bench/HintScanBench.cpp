#include "keyboard/layers/HintElementScan.h"
#include "keyboard/layers/HintLabels.h"
#include "platform/core/UserDefaults.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedTreeGenerator.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr std::size_t fixtureElements = 2000;

using namespace tarvello;
using platform::Accessibility;
using platform::AXElement;
using Clock = std::chrono::steady_clock;

// Forwards to the simulated desktop's accessibility and adds up the time spent there.
class TimedAccessibility final : public Accessibility {
    template <class F>
    auto timed(F&& call) -> decltype(call()) {
        auto start = Clock::now();
        auto result = call();
        spent_ += Clock::now() - start;
        return result;
    }

public:
    explicit TimedAccessibility(Accessibility& inner) : inner_(inner) {}

    double seconds() const { return std::chrono::duration<double>(spent_).count(); }
    void reset() { spent_ = {}; }

    bool isProcessTrusted() override {
        return timed([&] { return inner_.isProcessTrusted(); });
    }
    bool isProcessTrustedWithPrompt(bool prompt) override {
        return timed([&] { return inner_.isProcessTrustedWithPrompt(prompt); });
    }
    AXElement applicationElement(int process) override {
        return timed([&] { return inner_.applicationElement(process); });
    }
    AXElement systemWideElement() override {
        return timed([&] { return inner_.systemWideElement(); });
    }
    platform::AXAttributeResult copyAttributeValue(const AXElement& element,
                                                   std::string_view attribute) override {
        return timed([&] { return inner_.copyAttributeValue(element, attribute); });
    }
    platform::AXMultipleAttributeResult
    copyMultipleAttributeValues(const AXElement& element,
                                const std::vector<std::string_view>& attributes) override {
        return timed([&] { return inner_.copyMultipleAttributeValues(element, attributes); });
    }
    platform::AXSettableResult isAttributeSettable(const AXElement& element,
                                                   std::string_view attribute) override {
        return timed([&] { return inner_.isAttributeSettable(element, attribute); });
    }
    platform::AXError setAttributeValue(const AXElement& element, std::string_view attribute,
                                        const platform::AXValue& value) override {
        return timed([&] { return inner_.setAttributeValue(element, attribute, value); });
    }
    platform::AXError performAction(const AXElement& element, std::string_view action) override {
        return timed([&] { return inner_.performAction(element, action); });
    }
    platform::AXActionNamesResult copyActionNames(const AXElement& element) override {
        return timed([&] { return inner_.copyActionNames(element); });
    }
    platform::AXElementResult elementAtPosition(const AXElement& application, float x,
                                                float y) override {
        return timed([&] { return inner_.elementAtPosition(application, x, y); });
    }
    platform::AXWindowNumberResult windowNumber(const AXElement& element) override {
        return timed([&] { return inner_.windowNumber(element); });
    }
    platform::AXObserverCreation createObserver(int process,
                                                platform::AXObserverCallback callback) override {
        return inner_.createObserver(process, std::move(callback));
    }

private:
    Accessibility& inner_;
    Clock::duration spent_{};
};

// The simulated desktop with its accessibility timed.
class TimedDesktop final : public platform::Desktop {
public:
    explicit TimedDesktop(std::shared_ptr<platform::SimulatedDesktop> sim)
        : sim_(std::move(sim)), accessibility_(sim_->accessibility()) {}

    TimedAccessibility& timed() { return accessibility_; }
    Accessibility& accessibility() override { return accessibility_; }
    platform::WindowServer& windowServer() override { return sim_->windowServer(); }
    platform::Workspace& workspace() override { return sim_->workspace(); }
    platform::DockService& dock() override { return sim_->dock(); }
    platform::InputSources& inputSources() override { return sim_->inputSources(); }
    platform::EventTaps& eventTaps() override { return sim_->eventTaps(); }
    platform::EventPoster& eventPoster() override { return sim_->eventPoster(); }
    platform::NotificationCenter& distributedNotificationCenter() override {
        return sim_->distributedNotificationCenter();
    }
    std::shared_ptr<platform::UserDefaults>
    systemPreferenceDomain(const std::string& name) override {
        return sim_->systemPreferenceDomain(name);
    }

private:
    std::shared_ptr<platform::SimulatedDesktop> sim_;
    TimedAccessibility accessibility_;
};

// Scans and labels a focused window of 2,000 pressable elements in the wide range, occlusion
// test included, on a desktop that answers without latency.
void BM_ScanAndLabelTwoThousandElements(benchmark::State& state) {
    platform::ScopedServiceOverride<platform::UserDefaults> defaults(
        platform::UserDefaults::makeInMemory());
    auto sim = platform::SimulatedDesktop::make();
    auto desktop = std::make_shared<TimedDesktop>(sim);
    platform::ScopedServiceOverride<platform::Desktop> installed(desktop);
    sim->addDisplay({.id = 1, .bounds = {0, 0, 2560, 1440}});
    platform::ApplicationSetup setup;
    setup.bundleIdentifier = "org.example.page";
    setup.active = true;
    setup.windows = {platform::WindowSetup{
        .frame = {40, 40, 2400, 1300},
        .children = {platform::makeLargeElementTree(fixtureElements, {60, 80, 2360, 1240})}}};
    const int process = sim->launchApplication(setup);
    const double height = *primaryScreenHeight();
    const auto screens = screensFrameAX(height);
    const std::vector<char> letters(hintLabelAlphabet().begin(), hintLabelAlphabet().end());

    std::size_t scanned = 0;
    std::size_t labelled = 0;
    double total = 0;
    desktop->timed().reset();
    for (auto _ : state) {
        auto start = Clock::now();
        auto elements = scanApplicationElements(process, HintDisplayRange::wide, height, screens);
        auto labels = makeHintLabels(static_cast<int>(elements.size()), letters);
        total += std::chrono::duration<double>(Clock::now() - start).count();
        scanned = elements.size();
        labelled = std::min(labels.size(), elements.size());
        benchmark::DoNotOptimize(labels);
        sim->clearAccessibilityCalls();
    }
    // Every element of the fixture is pressable and in view: the scan keeps as many as the
    // range allows, and as many of those get a label as two letters can tell apart.
    state.counters["scanned"] = static_cast<double>(scanned);
    state.counters["labelled"] = static_cast<double>(labelled);
    state.counters["fixture_elements"] = static_cast<double>(fixtureElements);
    state.counters["desktop_share"] = total > 0 ? desktop->timed().seconds() / total : 0;
}
BENCHMARK(BM_ScanAndLabelTwoThousandElements)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
const bench::Goal scanGoal{"BM_ScanAndLabelTwoThousandElements", bench::cpuTimeUnder(30ms)};
// The wide range's element limit, then labels of two letters with every first letter free.
const std::size_t scannable =
    std::min(fixtureElements, HintScanLimits::forRange(HintDisplayRange::wide).maxElements);
const std::size_t labellable =
    std::min(scannable, hintLabelAlphabet().size() * hintLabelAlphabet().size());
const bench::Goal scannedGoal{"BM_ScanAndLabelTwoThousandElements",
                              bench::counterAtLeast("scanned", static_cast<double>(scannable))};
const bench::Goal labelledGoal{"BM_ScanAndLabelTwoThousandElements",
                               bench::counterAtLeast("labelled", static_cast<double>(labellable))};

} // namespace

BENCHMARK_MAIN();
