#include "launcher/catalog/LauncherNameTextWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tarvello;

namespace {

// More texts than a distance in a pair's list holds in one unit, and a pair held only by the
// first and the last of them; every run's finds against a plain search of each text.
TEST(LauncherNameTextWalkTest, RunsAreFoundInEveryTextHoldingThemHoweverFarApart) {
    constexpr std::uint32_t count = 70002;
    std::vector<std::string> texts;
    LauncherNameTextWalk walk;
    walk.reserve(count, count * 8);
    for (std::uint32_t index = 0; index < count; ++index) {
        texts.push_back((index == 0 || index == count - 1 ? "qz" : "ab") + std::to_string(index));
        walk.add(LauncherNameMatcher::CharacterText(texts.back()), index);
    }
    walk.finish(true);
    for (const char* run : {"qz", "z0", "z70001", "ab", "ab1", "b12", "699", "99", "qa", "x"}) {
        std::vector<std::uint32_t> expected;
        for (std::uint32_t index = 0; index < count; ++index) {
            if (texts[index].find(run) != std::string::npos) {
                expected.push_back(index);
            }
        }
        std::vector<std::uint32_t> found;
        if (auto coded = walk.coded(LauncherNameMatcher::CharacterText(run))) {
            walk.forEachHolding(coded->text, [&](std::uint32_t name) { found.push_back(name); });
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << run;
    }
}

} // namespace
