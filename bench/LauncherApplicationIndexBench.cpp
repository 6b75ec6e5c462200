#include "launcher/catalog/CatalogTestSupport.h"
#include "launcher/catalog/LauncherApplicationIndex.h"
#include "launcher/catalog/LauncherBundleApplicationSource.h"
#include "launcher/catalog/LauncherFileServices.h"
#include "platform/linux/LinuxMetadataIndex.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include "BenchGoal.h"
#include "LauncherBenchCatalog.h"

#include <benchmark/benchmark.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;
using Index = LauncherApplicationIndex;

constexpr int bundleCount = 2000;

// The Launcher may read the fixture folder, which is also home.
class FixtureFileServices final : public LauncherFileServices {
public:
    explicit FixtureFileServices(std::string folder) : folder_(std::move(folder)) {}
    LauncherAccessibleFolders accessibleFolders() override { return {{folder_}, {}}; }

private:
    std::string folder_;
};

// 2,000 runnable bundles in 40 folders, as a home folder holds them.
struct Fixture {
    testing::TemporaryFolder folder;
    std::vector<Index::Record> records;

    Fixture() {
        std::mt19937 random(5);
        std::uniform_int_distribution<int> percent(0, 99);
        std::set<std::string> taken;
        for (int index = 0; index < bundleCount; ++index) {
            auto name = bench::applicationName(
                random, percent(random) < bench::realisticOtherPercent(bundleCount));
            if (!taken.insert(name).second) {
                name += " " + std::to_string(index);
            }
            auto path = testing::makeApplicationBundle(
                folder, "Group " + std::to_string(index % 40) + "/" + name + ".app",
                {{"CFBundleIdentifier", "org.example.tool" + std::to_string(index)}});
            records.push_back({name, path, std::nullopt, std::nullopt});
        }
    }
};

Fixture& fixture() {
    static Fixture shared;
    return shared;
}

std::shared_ptr<LauncherApplicationSource> walkedBundleSource() {
    return std::make_shared<LauncherBundleApplicationSource>(platform::LinuxMetadataIndex::make(
        {}, [] { return std::map<std::string, platform::Date>{}; }));
}

// Until the answer `isFinal` asks for arrives; virtual time costs nothing.
std::size_t runUntilAnswer(testing::TestEnvironment& env, Index& index, bool isFinal) {
    std::size_t count = 0;
    bool answered = false;
    index.refreshIfNeeded([&](const auto& items, bool final) {
        if (final == isFinal) {
            count = items.size();
            answered = true;
        }
    });
    while (!answered) {
        env.scheduler().advance(0.05);
    }
    return count;
}

// From the first request to the final list of a fresh index: walk, gathering, every bundle
// checked, the cache file write handed off.
void BM_coldIndex(benchmark::State& state) {
    auto& shared = fixture();
    testing::TestEnvironment env;
    env.process().setEnvironmentValue("HOME", shared.folder.path());
    platform::ScopedDesktop desktop(platform::SimulatedDesktop::make());
    platform::ScopedServiceOverride<LauncherFileServices> files(
        std::make_shared<FixtureFileServices>(shared.folder.path()));
    for (auto _ : state) {
        auto index = Index::make(walkedBundleSource(), {});
        auto count = runUntilAnswer(env, *index, true);
        if (count != bundleCount) {
            state.SkipWithError("not every bundle listed");
        }
    }
}
BENCHMARK(BM_coldIndex)->Unit(benchmark::kMillisecond)->MinTime(3)->MeasureProcessCPUTime();
// Gathering and checking run on background queues: their CPU counts.
const bench::Goal coldGoal{"BM_coldIndex/min_time:3.000/process_time", bench::cpuTimeUnder(400ms)};

// From creation to the provisional list from the cache file, every stored bundle checked again.
void BM_warmStart(benchmark::State& state) {
    auto& shared = fixture();
    testing::TestEnvironment env;
    env.process().setEnvironmentValue("HOME", shared.folder.path());
    platform::ScopedDesktop desktop(platform::SimulatedDesktop::make());
    for (auto _ : state) {
        auto index =
            Index::make(walkedBundleSource(), {[&shared] { return shared.records; }, nullptr});
        auto count = runUntilAnswer(env, *index, false);
        if (count != bundleCount) {
            state.SkipWithError("not every stored bundle listed");
        }
        state.PauseTiming();
        index.reset();
        env.scheduler().runUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_warmStart)->Unit(benchmark::kMillisecond)->MinTime(3)->MeasureProcessCPUTime();
const bench::Goal warmGoal{"BM_warmStart/min_time:3.000/process_time", bench::cpuTimeUnder(150ms)};

} // namespace

BENCHMARK_MAIN();
