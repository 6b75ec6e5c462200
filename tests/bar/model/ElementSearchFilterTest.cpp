#include "bar/model/ElementSearchFilter.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

ElementSearchItem item(std::string title, std::string subtitle, std::string role,
                       std::vector<std::string> metadata = {}) {
    return {std::move(title), std::move(subtitle), std::move(role), std::move(metadata), {}, {}};
}

TEST(ElementSearchFilterTest, FindsByTitleSubtitleAndTagsInItemOrder) {
    const std::vector<ElementSearchItem> items = {
        item("Save Draft", "Button", "AXButton", {"Native", "Press"}),
        item("", "Subject", "AXTextField"),
        item("Send", "Button", "AXButton"),
        item("Zoom", "", "AXLink", {"Toolbar"}),
    };
    struct Case {
        const char* query;
        std::vector<std::size_t> found;
    };
    const Case cases[] = {
        {"", {0, 1, 2, 3}},  {" \n\t", {0, 1, 2, 3}}, {"SAVE", {0}}, // capitals find lower case
        {"  send ", {2}},                                            // the query is trimmed
        {"toolbar", {3}},                                            // tags are searched
        {"draft butt", {0}}, // the end of the title and the start of the subtitle
        {"AXLink", {}},      // roles are not
        {"button", {0, 2}},  // no ranking: item order
        {"subject", {1}},    // a subtitle without a title
        {"missing", {}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(filterElementSearchItems(items, test.query), test.found) << test.query;
    }
}

TEST(ElementSearchFilterTest, ComparesWholeCharactersWhateverTheirCase) {
    const std::vector<ElementSearchItem> items = {item("Ärger Über", "", ""),
                                                  item("Cafe\u0301", "", "")};
    EXPECT_EQ(filterElementSearchItems(items, "über"), std::vector<std::size_t>{0});
    EXPECT_EQ(filterElementSearchItems(items, "CAFÉ"), std::vector<std::size_t>{1})
        << "a decomposed accent matches the composed one";
    EXPECT_TRUE(filterElementSearchItems(items, "cafe").empty()) << "e is not é";
}

TEST(ElementSearchFilterTest, AChipShowsTheSubtitleWhenTheTitleIsEmpty) {
    EXPECT_EQ(elementSearchChipText(item("Save", "Button", "")), "Save");
    EXPECT_EQ(elementSearchChipText(item("", "Subject", "")), "Subject");
}

} // namespace
