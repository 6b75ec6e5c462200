#include "performance/sampling/PerformanceIOReportReader.h"

#include "support/TestEnvironment.h"

#include <memory>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

// A library over a sample the test changes between readings.
struct FakeLibrary {
    std::shared_ptr<IOReportChannels> current = std::make_shared<IOReportChannels>();
    IOReportFrequencyTables tables;
    bool lacksASymbol = false;

    IOReportLibrary library() {
        IOReportLibrary made;
        made.load = [current = current, lacks = lacksASymbol] {
            auto functions = IOReportFunctions::overRecords();
            functions.copyChannelsInGroup = [current](std::string_view group) {
                IOReportChannels channels;
                for (const auto& channel : *current) {
                    if (channel.group == group) {
                        channels.push_back(channel);
                    }
                }
                return std::optional(channels);
            };
            functions.createSubscription = [](const IOReportChannels&,
                                              std::optional<IOReportChannels>&) {
                return std::optional<IOReportSubscription>(7);
            };
            functions.createSamples = [current](IOReportSubscription, const IOReportChannels&) {
                return std::optional(*current);
            };
            if (lacks) {
                functions.stateGetResidency = nullptr;
            }
            return std::optional(functions);
        };
        made.frequencyTables = [tables = tables] { return tables; };
        return made;
    }
};

IOReportChannel energy(const char* name, std::int64_t value, const char* unit) {
    return {"Energy Model", "", name, unit, value, {}, 0, false};
}

IOReportChannel cluster(const char* name, std::vector<IOReportState> states,
                        const char* subgroup = "CPU Core Performance States") {
    return {"CPU Stats", subgroup, name, "", 0, std::move(states), 0, false};
}

TEST(PerformanceIOReportReader, PowerOverTheIntervalAndBaselines) {
    tarvello::testing::TestEnvironment env;
    FakeLibrary fake;
    *fake.current = {energy("CPU Energy", 1'000'000'000, "nJ"), energy("GPU Energy", 0, "mJ")};
    PerformanceIOReportReader reader(fake.library());
    EXPECT_FALSE(reader.readPowerAndFrequency()); // the first reading only sets the baseline

    env.scheduler().advance(3);
    *fake.current = {energy("CPU Energy", 7'000'000'000, "nJ"), energy("GPU Energy", 1500, "mJ")};
    auto reading = reader.readPowerAndFrequency();
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->power.cpuWatts, 2.0);
    EXPECT_EQ(reading->power.gpuWatts, 0.5);
    EXPECT_FALSE(reading->frequency.eCoreMHz);

    reader.resetBaseline();
    env.scheduler().advance(3);
    EXPECT_FALSE(reader.readPowerAndFrequency());
    env.scheduler().advance(3);
    EXPECT_TRUE(reader.readPowerAndFrequency());

    // A clock set back gives nothing, and the reading becomes the new baseline.
    env.scheduler().jumpWallClock(-60);
    EXPECT_FALSE(reader.readPowerAndFrequency());
    env.scheduler().advance(3);
    EXPECT_TRUE(reader.readPowerAndFrequency());
}

TEST(PerformanceIOReportReader, EnergyUnits) {
    struct Case {
        const char* unit;
        double joules;
    };
    for (auto [unit, expected] : std::initializer_list<Case>{
             {"nJ", 3}, {"uJ", 3000}, {"\xC2\xB5J", 3000}, {"mJ", 3'000'000}, {"", 3e9}}) {
        EXPECT_EQ(joules(3'000'000'000, unit), expected) << unit;
    }
}

TEST(PerformanceIOReportReader, ClusterFrequenciesFromStateResidency) {
    tarvello::testing::TestEnvironment env;
    FakeLibrary fake;
    fake.tables.efficiencyCores = {600, 1200, 0};
    fake.tables.performanceCores = {1000, 2000, 3000};
    fake.tables.gpu = {400, 800};
    auto states = [](std::int64_t p0, std::int64_t p1, std::int64_t p2, std::int64_t idle,
                     std::int64_t beyond) {
        return std::vector<IOReportState>{
            {"P0", p0}, {"P1", p1}, {"P2", p2}, {"IDLE", idle}, {"P9", beyond}};
    };
    *fake.current = {
        cluster("ECPU0", states(0, 0, 0, 0, 0)),
        cluster("PCPU0", states(0, 0, 0, 0, 0)),
        cluster("PCPU1", states(0, 0, 0, 0, 0), "CPU Complex Performance States"),
        {"GPU Stats", "GPU Performance States", "GPUPH", "", 0, {{"P1", 0}}, 0, false}};
    PerformanceIOReportReader reader(fake.library());
    EXPECT_FALSE(reader.readPowerAndFrequency());

    env.scheduler().advance(3);
    // P2 of the efficiency cores is 0 MHz, IDLE has no number and P9 is past the table.
    *fake.current = {
        cluster("ECPU0", states(1000, 3000, 500, 9000, 9000)),
        cluster("PCPU0", states(0, 0, 10, 0, 0)),
        cluster("PCPU1", states(5000, 0, 0, 0, 0), "CPU Complex Performance States"),
        {"GPU Stats", "GPU Performance States", "GPUPH", "", 0, {{"P1", 20}}, 0, false}};
    auto reading = reader.readPowerAndFrequency();
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->frequency.eCoreMHz, 1050);
    EXPECT_EQ(reading->frequency.pCoreMHz, 3000); // the channel of another subgroup is ignored
    EXPECT_EQ(reading->frequency.gpuMHz, 800);
    EXPECT_FALSE(reading->power.cpuWatts);
}

TEST(PerformanceIOReportReader, AnIncompleteLibraryReadsNothing) {
    tarvello::testing::TestEnvironment env;
    FakeLibrary fake;
    fake.lacksASymbol = true;
    *fake.current = {energy("CPU Energy", 0, "nJ")};
    PerformanceIOReportReader reader(fake.library());
    EXPECT_FALSE(reader.readPowerAndFrequency());
    env.scheduler().advance(3);
    EXPECT_FALSE(reader.readPowerAndFrequency());
    EXPECT_FALSE(PerformanceIOReportReader(IOReportLibrary{}).readPowerAndFrequency());
}

TEST(PerformanceIOReportReader, VoltageStateTables) {
    RegistryData property = {0x00, 0x00, 0x01, 0x00, 9, 9, 9, 9, // 65536 -> 1000 MHz
                             0x00, 0x00, 0x00, 0x00, 9, 9, 9, 9, // 0 stays 0
                             0x01, 0x02, 0x03};                  // a shorter remainder
    EXPECT_EQ(voltageStateFrequencies(property, true), (std::vector<double>{1000, 0}));
    RegistryData gpu = {0x00, 0x65, 0xCD, 0x1D, 0, 0, 0, 0}; // 500,000,000 Hz
    EXPECT_EQ(voltageStateFrequencies(gpu, false), std::vector<double>{500});
}

} // namespace
