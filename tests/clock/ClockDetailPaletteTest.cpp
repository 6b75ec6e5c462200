#include "clock/ClockDetailPalette.h"
#include "clock/ClockDetailLog.h"

#include "foundation/TarvelloPalette.h"
#include "platform/core/Log.h"
#include "support/RealWaits.h"

#include <gtest/gtest.h>

#include <array>

using namespace tarvello;
using platform::Appearance;
using platform::DynamicColor;
using platform::RGBAColor;

namespace {

namespace P = ClockDetailPalette;
using Accessor = const DynamicColor& (*)();

constexpr std::array<Accessor, 14> members{
    P::chromeStroke,   P::cardFill,      P::sectionBackground, P::cardStroke,     P::controlBorder,
    P::primaryText,    P::secondaryText, P::tertiaryText,      P::accent,         P::eventAccent,
    P::reminderAccent, P::today,         P::selectedDayFill,   P::selectedDayText};

RGBAColor grey(double white, double alpha = 1) {
    return {white, white, white, alpha};
}

RGBAColor alpha(RGBAColor color, double value) {
    color.alpha = value;
    return color;
}

// First in the suite, so that it is the first use in its process.
TEST(ClockDetailPaletteTest, ConcurrentFirstUsesShareOneObjectPerMember) {
    std::array<std::array<const DynamicColor*, 14>, 8> seen{};
    tarvello::testing::RealThreads threads;
    for (std::size_t thread = 0; thread < seen.size(); ++thread) {
        threads.start([&seen, thread] {
            for (std::size_t member = 0; member < members.size(); ++member) {
                seen[thread][member] = &members[member]();
            }
        });
    }
    threads.joinAll("first uses");
    for (const auto& row : seen) {
        EXPECT_EQ(row, seen.front());
    }
}

TEST(ClockDetailPaletteTest, EveryMemberInBothAppearances) {
    const auto label = TarvelloPalette::labelColor();
    const auto red = TarvelloPalette::systemRedColor().light;
    struct Entry {
        const char* name;
        Accessor accessor;
        RGBAColor dark;
        RGBAColor light;
    };
    const Entry entries[] = {
        {"chromeStroke", P::chromeStroke, grey(0.75, 0.85), alpha(label.light, 0.85)},
        {"cardFill", P::cardFill, grey(1, 0.035), alpha(label.light, 0.05)},
        {"sectionBackground", P::sectionBackground, grey(1, 0.065), alpha(label.light, 0.07)},
        {"cardStroke", P::cardStroke, grey(0.58, 0.18), grey(0, 0.18)},
        {"controlBorder", P::controlBorder, grey(0.58, 0.12), grey(0, 0.12)},
        {"primaryText", P::primaryText, label.dark, label.light},
        {"secondaryText", P::secondaryText, TarvelloPalette::secondaryLabelColor().dark,
         TarvelloPalette::secondaryLabelColor().light},
        {"tertiaryText", P::tertiaryText, TarvelloPalette::tertiaryLabelColor().dark,
         TarvelloPalette::tertiaryLabelColor().light},
        {"accent", P::accent, {0.95, 0.68, 0.30, 1}, {0.95, 0.68, 0.30, 1}},
        {"eventAccent", P::eventAccent, {0.43, 0.62, 0.98, 1}, {0.43, 0.62, 0.98, 1}},
        {"reminderAccent", P::reminderAccent, {0.47, 0.79, 0.55, 1}, {0.47, 0.79, 0.55, 1}},
        {"today", P::today, red, red},
        {"selectedDayFill", P::selectedDayFill, grey(0.88), grey(0.22)},
        {"selectedDayText", P::selectedDayText, grey(0.12), grey(1)},
    };
    static_assert(std::size(entries) == members.size());
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.accessor().resolved(Appearance::dark), entry.dark) << entry.name;
        EXPECT_EQ(entry.accessor().resolved(Appearance::light), entry.light) << entry.name;
    }
}

TEST(ClockDetailPaletteTest, AliasesAreThePaletteObjectsAndKindsHaveTheirAccent) {
    EXPECT_EQ(&P::cardFill(), &TarvelloPalette::cardFillColor());
    EXPECT_EQ(&P::sectionBackground(), &TarvelloPalette::sectionBackgroundColor());
    EXPECT_EQ(&P::primaryText(), &TarvelloPalette::labelColor());
    EXPECT_EQ(&P::secondaryText(), &TarvelloPalette::secondaryLabelColor());
    EXPECT_EQ(&P::tertiaryText(), &TarvelloPalette::tertiaryLabelColor());
    EXPECT_EQ(&P::today(), &TarvelloPalette::systemRedColor());

    using Kind = ClockDetailSnapshot::PlanItem::Kind;
    EXPECT_EQ(&P::kindColor(Kind::event), &P::eventAccent());
    EXPECT_EQ(&P::kindColor(Kind::task), &P::reminderAccent());
    EXPECT_EQ(&P::kindColor(Kind::info), &P::accent());
}

TEST(ClockDetailPaletteTest, TheLogWritesOneLineToStandardOutput) {
    auto previous = platform::Log::setSink({});
    ::testing::internal::CaptureStdout();
    logClockDetail("x");
    auto output = ::testing::internal::GetCapturedStdout();
    platform::Log::setSink(previous);
    EXPECT_EQ(output, "[ClockDetail] x\n");
}

} // namespace
