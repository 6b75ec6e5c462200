#include "platform/x11/X11PropertyValues.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tarvello::platform {
namespace {

constexpr xcb_atom_t utf8 = 300;
constexpr xcb_atom_t compound = 301;
const X11TextTypes types{utf8, compound};

struct Raw {
    xcb_atom_t type;
    std::uint8_t format;
    std::vector<std::uint8_t> bytes;

    X11RawProperty view() const { return {type, format, bytes, 0}; }
};

Raw text(xcb_atom_t type, std::string value) {
    return {type, 8, {value.begin(), value.end()}};
}

Raw words(xcb_atom_t type, std::vector<std::uint32_t> values) {
    Raw raw{type, 32, std::vector<std::uint8_t>(values.size() * 4)};
    std::memcpy(raw.bytes.data(), values.data(), raw.bytes.size());
    return raw;
}

TEST(X11PropertyValues, TextsOfEveryEncodingBecomeUTF8) {
    struct Case {
        Raw raw;
        std::optional<std::string> expected;
        bool malformed;
    } cases[] = {
        {text(utf8, "caf\xC3\xA9 \xE2\x80\x94 notes"), "caf\xC3\xA9 \xE2\x80\x94 notes", false},
        {text(XCB_ATOM_STRING, "caf\xE9"), "caf\xC3\xA9", false}, // Latin-1
        {text(compound, "plain"), "plain", false},
        {text(utf8, "bad \xFF byte"), "bad \xEF\xBF\xBD byte", false},
        {text(utf8, std::string("cut\0rest", 8)), "cut", false},
        {{XCB_ATOM_NONE, 0, {}}, std::nullopt, false},
        {words(XCB_ATOM_CARDINAL, {1, 2}), std::nullopt, true},
        {{utf8, 16, {'a', 0, 'b', 0}}, std::nullopt, true},
    };
    for (const auto& entry : cases) {
        std::string problem;
        EXPECT_EQ(decodeText(entry.raw.view(), types, problem), entry.expected);
        EXPECT_EQ(!problem.empty(), entry.malformed) << problem;
    }
}

TEST(X11PropertyValues, ValuesOfTheWrongShapeAreRefusedWithTheReason) {
    struct Case {
        Raw raw;
        std::size_t minimum;
        bool accepted;
    } cases[] = {
        {words(XCB_ATOM_CARDINAL, {1234}), 1, true},
        {words(XCB_ATOM_CARDINAL, {1, 2, 3}), 4, false},      // too short for extents
        {text(XCB_ATOM_STRING, "1234"), 1, false},            // a pid written as text
        {words(XCB_ATOM_WINDOW, {7}), 1, false},              // the wrong type
        {{XCB_ATOM_CARDINAL, 32, {1, 2, 3, 4, 5}}, 1, false}, // not whole words
    };
    for (const auto& entry : cases) {
        std::string problem;
        auto values = decodeValues(entry.raw.view(), XCB_ATOM_CARDINAL, entry.minimum, problem);
        EXPECT_EQ(values.has_value(), entry.accepted);
        EXPECT_EQ(problem.empty(), entry.accepted) << problem;
    }
}

TEST(X11PropertyValues, ClassAndDesktopNamesSplitAtTheirNuls) {
    std::string problem;
    auto names =
        decodeClass(text(XCB_ATOM_STRING, std::string("xterm\0XTerm\0", 12)).view(), problem);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->first, "xterm");
    EXPECT_EQ(names->second, "XTerm");
    auto onlyInstance = decodeClass(text(XCB_ATOM_STRING, "lonely").view(), problem);
    EXPECT_EQ(onlyInstance, (std::pair<std::string, std::string>("lonely", "")));
    auto desktops =
        decodeTextList(text(utf8, std::string("Mail\0Code\0\0Last", 16)).view(), types, problem);
    EXPECT_EQ(desktops, (std::vector<std::string>{"Mail", "Code", "", "Last"}));
    EXPECT_TRUE(problem.empty());
}

TEST(X11PropertyValues, TheIconNearestTheSizeAskedForIsTaken) {
    std::vector<std::uint32_t> values;
    auto add = [&](std::uint32_t side, std::uint32_t colour) {
        values.push_back(side);
        values.push_back(side);
        values.insert(values.end(), side * side, colour);
    };
    add(16, 0xFF000016);
    add(128, 0xFF000128);
    add(48, 0xFF000048);
    std::string problem;
    auto icon = decodeIcon(words(XCB_ATOM_CARDINAL, values).view(), 32, problem);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 48u);
    EXPECT_EQ(icon->pixels.front(), 0xFF000048u);
    auto largest = decodeIcon(words(XCB_ATOM_CARDINAL, values).view(), 512, problem);
    EXPECT_EQ(largest->width, 128u);
    EXPECT_TRUE(problem.empty());
}

TEST(X11PropertyValues, AnIconClaimingMoreThanItHoldsEndsTheListWithoutReadingPastIt) {
    // A 32768 x 32768 picture (a claimed gigabyte) after a good 2 x 2 one, and one alone.
    auto claimed = words(XCB_ATOM_CARDINAL, {2, 2, 1, 2, 3, 4, 32768, 32768, 9});
    std::string problem;
    auto icon = decodeIcon(claimed.view(), 64, problem);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->pixels, (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_NE(problem.find("32768"), std::string::npos);
    problem.clear();
    EXPECT_FALSE(decodeIcon(words(XCB_ATOM_CARDINAL, {32768, 32768, 9}).view(), 64, problem));
    EXPECT_FALSE(problem.empty());
    problem.clear();
    EXPECT_FALSE(decodeIcon(words(XCB_ATOM_CARDINAL, {0, 5}).view(), 64, problem));
    EXPECT_FALSE(problem.empty());
}

// Any client may write the root's properties: a count of four billion desktops once made the
// program build a Space for each, without end.
TEST(X11PropertyValues, TheRootsCountsAreBoundedWithOneLineEach) {
    std::vector<std::uint32_t> many(x11MostWindows + 10);
    for (std::size_t index = 0; index < many.size(); ++index) {
        many[index] = std::uint32_t(index + 1);
    }
    std::string names;
    for (int index = 0; index < 100; ++index) {
        names += "d" + std::to_string(index) + '\0';
    }
    auto list = words(XCB_ATOM_WINDOW, many);
    auto count = words(XCB_ATOM_CARDINAL, {4294967295u});
    auto current = words(XCB_ATOM_CARDINAL, {2});
    auto nameList = text(utf8, names);
    auto active = words(XCB_ATOM_WINDOW, {7});
    std::vector<std::string> problems;
    auto state = decodeRootProperties(
        {list.view(), {}, count.view(), current.view(), nameList.view(), active.view()}, types,
        problems);
    EXPECT_EQ(state.desktopCount, x11MostDesktops);
    EXPECT_EQ(state.desktopNames.size(), x11MostDesktops);
    // The topmost windows stay: the list goes bottom to top.
    ASSERT_EQ(state.stacking.size(), x11MostWindows);
    EXPECT_EQ(state.stacking.back(), many.back());
    EXPECT_EQ(state.currentDesktop, 2u);
    EXPECT_EQ(state.activeWindow, 7u);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0], "_NET_CLIENT_LIST_STACKING cut to 4096, it holds 4106");
    EXPECT_EQ(problems[1], "_NET_NUMBER_OF_DESKTOPS cut to 64, it holds 4294967295");
    EXPECT_EQ(problems[2], "_NET_DESKTOP_NAMES cut to 64, it holds 100");

    // Nothing wrong says nothing; a malformed count keeps the one desktop there always is.
    problems.clear();
    auto few = words(XCB_ATOM_WINDOW, {1, 2});
    auto four = words(XCB_ATOM_CARDINAL, {4});
    state = decodeRootProperties({{}, few.view(), four.view(), {}, {}, {}}, types, problems);
    EXPECT_EQ(state.stacking, (std::vector<xcb_window_t>{1, 2}));
    EXPECT_EQ(state.desktopCount, 4u);
    EXPECT_TRUE(problems.empty());
    auto wrong = text(XCB_ATOM_STRING, "four");
    state = decodeRootProperties({{}, {}, wrong.view(), {}, {}, {}}, types, problems);
    EXPECT_EQ(state.desktopCount, 1u);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("_NET_NUMBER_OF_DESKTOPS ignored, it holds type 31", 0), 0u)
        << problems[0];
}

// The current desktop is one of those counted, whatever the root says.
TEST(X11PropertyValues, TheCurrentDesktopStaysWithinTheCount) {
    struct Case {
        std::optional<std::uint32_t> count;
        std::uint32_t current;
        std::uint32_t expected;
        const char* problem;
    };
    for (const auto& [count, current, expected, problem] : std::vector<Case>{
             {4, 3, 3, ""},
             {4, 4, 3, "_NET_CURRENT_DESKTOP cut to 3, it holds 4"},
             {4, 4294967295u, 3, "_NET_CURRENT_DESKTOP cut to 3, it holds 4294967295"},
             {std::nullopt, 2, 0, "_NET_CURRENT_DESKTOP cut to 0, it holds 2"},
             {4294967295u, 100, 63, "_NET_CURRENT_DESKTOP cut to 63, it holds 100"},
         }) {
        auto countValue = words(XCB_ATOM_CARDINAL, {count.value_or(0)});
        auto currentValue = words(XCB_ATOM_CARDINAL, {current});
        std::vector<std::string> problems;
        auto state = decodeRootProperties(
            {{}, {}, count ? countValue.view() : X11RawProperty{}, currentValue.view(), {}, {}},
            types, problems);
        EXPECT_EQ(state.currentDesktop, expected) << current;
        EXPECT_EQ(problems.empty() ? "" : problems.back(), problem) << current;
    }
}

// A property longer than its read says how long it is and how much was read: the list of windows
// read from its start, or its topmost end read again from an offset, and names cut by the read.
TEST(X11PropertyValues, APropertyLongerThanItsReadSaysWhatItHoldsAndWhatWasRead) {
    constexpr std::uint32_t held = 100'009;
    std::vector<std::uint32_t> first(65'536);
    for (std::size_t index = 0; index < first.size(); ++index) {
        first[index] = std::uint32_t(index + 1);
    }
    std::vector<std::uint32_t> topmost(first.begin(), first.begin() + x11MostWindows);
    for (auto& window : topmost) {
        window += held - std::uint32_t(x11MostWindows);
    }
    const auto fromStart = words(XCB_ATOM_WINDOW, first);
    const auto fromEnd = words(XCB_ATOM_WINDOW, topmost);
    auto startRead = fromStart.view();
    startRead.bytesAfter = (held - 65'536) * 4;
    auto endRead = fromEnd.view();
    endRead.bytesBefore = (held - std::uint32_t(x11MostWindows)) * 4;
    struct Case {
        X11RootProperties properties;
        xcb_window_t topmost;
        const char* problem;
    };
    for (const auto& [properties, top, problem] : std::vector<Case>{
             {{startRead, {}, {}, {}, {}, {}},
              65'536,
              "_NET_CLIENT_LIST_STACKING cut to 4096, it holds 100009, 65536 of them read"},
             {{{}, endRead, {}, {}, {}, {}},
              held,
              "_NET_CLIENT_LIST cut to 4096, it holds 100009, 4096 of them read"},
         }) {
        std::vector<std::string> problems;
        auto state = decodeRootProperties(properties, types, problems);
        ASSERT_EQ(state.stacking.size(), x11MostWindows);
        EXPECT_EQ(state.stacking.back(), top);
        EXPECT_EQ(problems, std::vector<std::string>{problem});
    }

    std::string names;
    for (int index = 0; names.size() < 16384; ++index) {
        names += std::string(300, 'd') + std::to_string(index) + '\0';
    }
    auto nameList = text(utf8, names.substr(0, 16384));
    auto namesRead = nameList.view();
    namesRead.bytesAfter = std::uint32_t(20'000 - 16384);
    std::vector<std::string> problems;
    decodeRootProperties({{}, {}, {}, {}, namesRead, {}}, types, problems);
    EXPECT_EQ(problems, std::vector<std::string>{
                            "_NET_DESKTOP_NAMES cut to 16384 bytes, it holds 20000 bytes"});
}

} // namespace
} // namespace tarvello::platform
