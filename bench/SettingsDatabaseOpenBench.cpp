#include "platform/security/FakeKeychain.h"
#include "storage/LocalDataKey.h"
#include "storage/ProtectedValues.h"
#include "storage/database/TarvelloSettingsDatabase.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;

// A database folder of its own holding `rows` application rows sealed under the cached key.
class SeededFolder final {
public:
    explicit SeededFolder(std::int64_t rows) {
        std::string pattern = std::filesystem::temp_directory_path() / "tarvello-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        LocalDataKey key{};
        key.fill(0x5a);
        LocalDataKeyCache::shared()->store(key);
        auto database = open();
        database->queue().sync([&] {
            database->prepareIfNeeded();
            database->connection().performWriteTransaction([&] {
                auto statement = database->connection().prepareStatement(
                    "INSERT INTO launcher_application_usage VALUES (?, ?, 1, 800000000)");
                for (std::int64_t row = 0; statement && row < rows; ++row) {
                    auto selectionKey = "path:/Applications/Tool " + std::to_string(row) + ".app";
                    const char* context = ProtectedValueContext::applicationSelectionKey;
                    statement->resetForNextRow();
                    statement->bindText(1, *protectedToken(selectionKey, context, key));
                    statement->bindText(2, *sealProtectedValue(selectionKey, context, key));
                    database->connection().stepExpectingDone(*statement, "insert row");
                }
                return true;
            });
        });
    }
    ~SeededFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::shared_ptr<TarvelloSettingsDatabase> open() const {
        return std::make_shared<TarvelloSettingsDatabase>(
            platform::URL::fileURL(folder_ + "/co.morvane.Tarvello/Tarvello.sqlite3"));
    }

private:
    std::string folder_;
};

// The first operation of every launch: folder and file hardening, the integrity steps and the
// audit that opens every stored row under the key.
void BM_prepareDatabaseWithAuditedRows(benchmark::State& state) {
    platform::Keychain::serviceSlot().replace(std::make_shared<platform::FakeKeychain>());
    SeededFolder seeded(state.range(0));
    for (auto _ : state) {
        auto database = seeded.open();
        benchmark::DoNotOptimize(
            database->queue().sync([&] { return database->prepareIfNeeded(); }));
    }
}
BENCHMARK(BM_prepareDatabaseWithAuditedRows)
    ->Arg(0)
    ->Arg(2000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// No issue set these: a launch's first database operation runs beside the start, well inside
// the 300 ms to the first bar.
const tarvello::bench::Goal emptyGoal{"BM_prepareDatabaseWithAuditedRows/0/real_time",
                                      tarvello::bench::realTimeUnder(20ms)};
const tarvello::bench::Goal auditedGoal{"BM_prepareDatabaseWithAuditedRows/2000/real_time",
                                        tarvello::bench::realTimeUnder(50ms)};

} // namespace

BENCHMARK_MAIN();
