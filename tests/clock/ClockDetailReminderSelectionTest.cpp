#include "clock/ClockDetailReminderSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace tarvello;
using platform::Date;
using Candidate = ClockDetailReminderSelectionCandidate;

namespace {

Candidate undated(std::int64_t index, std::int64_t priority, std::string identifier = "id",
                  std::optional<Date> modified = std::nullopt) {
    return {index, std::nullopt, true, priority, modified, std::move(identifier)};
}

Candidate dated(std::int64_t index, double due, std::int64_t priority = 0,
                std::string identifier = "id") {
    return {index, Date{due}, false, priority, std::nullopt, std::move(identifier)};
}

std::vector<std::int64_t> select(const std::vector<Candidate>& list, double windowStart,
                                 double windowEnd, std::int64_t datedLimit,
                                 std::int64_t undatedLimit) {
    return selectClockDetailReminderIndices(
        0, static_cast<std::int64_t>(list.size()),
        [&](std::int64_t index) { return list[static_cast<std::size_t>(index)]; },
        Date{windowStart}, Date{windowEnd}, datedLimit, undatedLimit);
}

TEST(ClockDetailReminderSelectionTest, OrderOfTwoReminders) {
    struct Case {
        const char* name;
        Candidate first;
        Candidate second;
    };
    const Case cases[] = {
        {"9 before no priority", undated(1, 9), undated(0, 0)},
        {"1 before 9", undated(1, 1), undated(0, 9)},
        {"negative counts as none", undated(1, 9), undated(0, -3)},
        {"later modification first", undated(1, 5, "b", Date{200}), undated(0, 5, "a", Date{100})},
        {"a modification before none", undated(1, 5, "b", Date{100}), undated(0, 5, "a")},
        {"smaller identifier", undated(1, 0, "a"), undated(0, 0, "b")},
        {"identifiers by scalar, not by case", undated(1, 0, "B"), undated(0, 0, "a")},
        {"composed and decomposed are one identifier", undated(0, 0, "\u00e9"),
         undated(1, 0, "e\u0301")},
        {"smaller original index", undated(0, 0, "a"), undated(1, 0, "a")},
        {"earlier due date first", dated(1, 10, 9), dated(0, 20, 1)},
        {"equal due dates fall back to priority", dated(1, 10, 1), dated(0, 10, 2)},
    };
    for (const auto& c : cases) {
        bool datedPair = !c.first.isUndated;
        auto order = datedPair ? &Candidate::precedesByDueDate : &Candidate::precedes;
        EXPECT_TRUE(order(c.first, c.second)) << c.name;
        EXPECT_FALSE(order(c.second, c.first)) << c.name;
    }
}

TEST(ClockDetailReminderSelectionTest, LimitsWindowAndResultOrder) {
    struct Case {
        const char* name;
        std::vector<Candidate> list;
        double windowStart;
        double windowEnd;
        std::int64_t datedLimit;
        std::int64_t undatedLimit;
        std::vector<std::int64_t> expected;
    };
    const Case cases[] = {
        {"undated limit 1 keeps priority 1",
         {undated(0, 5), undated(1, 1), undated(2, 5)},
         0,
         100,
         10,
         1,
         {1}},
        {"due at the window start is in, at its end out",
         {dated(0, 100), dated(1, 50), dated(2, 99.5), dated(3, 49.9)},
         50,
         100,
         10,
         10,
         {1, 2}},
        {"earliest due dates win, indices come back ascending",
         {dated(0, 90), dated(1, 60), dated(2, 70), dated(3, 80)},
         0,
         100,
         2,
         0,
         {1, 2}},
        {"dated and undated each have their limit",
         {undated(0, 3), dated(1, 5), undated(2, 1), dated(3, 4)},
         0,
         100,
         1,
         1,
         {2, 3}},
        {"no resolvable due date is dropped",
         {Candidate{0, std::nullopt, false, 1, {}, "x"}},
         0,
         100,
         10,
         10,
         {}},
        {"an empty window selects nothing", {dated(0, 50), undated(1, 1)}, 100, 100, 10, 10, {}},
        {"negative limits count as 0", {dated(0, 50), undated(1, 1)}, 0, 100, -1, -5, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(select(c.list, c.windowStart, c.windowEnd, c.datedLimit, c.undatedLimit),
                  c.expected)
            << c.name;
    }
}

TEST(ClockDetailReminderSelectionTest, ManyCandidatesMatchANaiveSortWithOneCallPerIndex) {
    std::mt19937 random(56);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> priority(-1, 9);
    std::uniform_int_distribution<int> moment(0, 400);
    std::vector<Candidate> list;
    for (std::int64_t index = 0; index < 10000; ++index) {
        Candidate candidate;
        candidate.originalIndex = index;
        candidate.isUndated = percent(random) < 30;
        if (!candidate.isUndated && percent(random) < 95) {
            candidate.dueDate = Date{static_cast<double>(moment(random))};
        }
        candidate.priority = priority(random);
        if (percent(random) < 70) {
            candidate.lastModifiedDate = Date{static_cast<double>(moment(random) / 4)};
        }
        candidate.stableIdentifier = "r" + std::to_string(moment(random) % 50);
        list.push_back(candidate);
    }

    std::vector<int> calls(list.size(), 0);
    auto selected = selectClockDetailReminderIndices(
        0, static_cast<std::int64_t>(list.size()),
        [&](std::int64_t index) {
            ++calls[static_cast<std::size_t>(index)];
            return list[static_cast<std::size_t>(index)];
        },
        Date{100}, Date{300}, 672, 128);
    EXPECT_TRUE(std::all_of(calls.begin(), calls.end(), [](int count) { return count == 1; }));

    std::vector<Candidate> dated;
    std::vector<Candidate> undated;
    for (const auto& candidate : list) {
        if (candidate.isUndated) {
            undated.push_back(candidate);
        } else if (candidate.dueDate && *candidate.dueDate >= Date{100} &&
                   *candidate.dueDate < Date{300}) {
            dated.push_back(candidate);
        }
    }
    std::sort(dated.begin(), dated.end(), &Candidate::precedesByDueDate);
    std::sort(undated.begin(), undated.end(), &Candidate::precedes);
    ASSERT_GT(dated.size(), 672u);
    ASSERT_GT(undated.size(), 128u);
    std::vector<std::int64_t> expected;
    for (std::size_t index = 0; index < 672; ++index) {
        expected.push_back(dated[index].originalIndex);
    }
    for (std::size_t index = 0; index < 128; ++index) {
        expected.push_back(undated[index].originalIndex);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selected, expected);
}

} // namespace
