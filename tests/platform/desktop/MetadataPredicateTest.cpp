#include "platform/desktop/MetadataPredicate.h"

#include <gtest/gtest.h>

namespace tarvello::platform {
namespace {

MetadataItem item(std::string path, std::string displayName = {}) {
    return MetadataItem::make({.path = std::move(path),
                               .displayName = std::move(displayName),
                               .lastUsedDate = Date{100},
                               .contentType = "com.adobe.pdf",
                               .contentTypeTree = {"com.adobe.pdf", "public.data"},
                               .textContent = "Quarterly revenue grew"});
}

TEST(MetadataPredicateTest, ComparisonsFlagsAndJunctions) {
    struct Case {
        const char* query;
        bool expected;
    };
    const auto report = item("/d/Résumé Report.pdf", "Résumé Report");
    const Case cases[] = {
        {R"(kMDItemDisplayName = "rep*"cdw)", true}, // word prefix
        {R"(kMDItemDisplayName = "rep*"cd)", false}, // whole value
        {R"(kMDItemDisplayName = "*port*"cd)", true},
        {R"(kMDItemDisplayName = "resume*"cdw)", true}, // diacritics folded
        {R"(kMDItemDisplayName = "resume*"cw)", false}, // but not without d
        {R"(kMDItemDisplayName = "RÉSUMÉ*"cw)", true},
        {R"(kMDItemFSName = "*.pdf"c)", true},
        {R"(kMDItemFSName = "R?sum? Report.pdf")", true},
        {R"(kMDItemDisplayName = "Résumé Report")", true},
        {R"(kMDItemDisplayName = "résumé report")", false},
        {R"(kMDItemLastUsedDate == "*")", true},
        {R"(kMDItemFSContentChangeDate == "*")", false}, // the item has none
        {R"(kMDItemContentTypeTree = "public.data")", true},
        {R"(kMDItemTextContent = "rev*"cdw)", true},
        {R"((kMDItemDisplayName = "x*"cdw || kMDItemFSName = "rep*"cdw) && kMDItemContentType = "com.adobe.pdf")",
         true},
        {R"(kMDItemDisplayName = "x*"cdw || kMDItemFSName = "y*"cdw)", false},
        {R"(kMDItemUnknown == "*")", false},
    };
    for (const auto& c : cases) {
        auto predicate = MetadataPredicate::parse(c.query);
        ASSERT_TRUE(predicate) << c.query;
        EXPECT_EQ(predicate->matches(report), c.expected) << c.query;
    }
}

TEST(MetadataPredicateTest, EscapesAreLiteral) {
    const auto starred = item("/d/a*b \"q\\.txt", "a*b \"q\\");
    EXPECT_TRUE(MetadataPredicate::parse(R"(kMDItemDisplayName = "a\*b*"cdw)")->matches(starred));
    EXPECT_FALSE(MetadataPredicate::parse(R"(kMDItemDisplayName = "a\*c*"cdw)")->matches(starred));
    EXPECT_TRUE(MetadataPredicate::parse(R"(kMDItemDisplayName = "*\"q\\*"cd)")->matches(starred));
    EXPECT_FALSE(MetadataPredicate::parse(R"(kMDItemDisplayName = "a\?b*"cd)")->matches(starred));
}

TEST(MetadataPredicateTest, MalformedQueriesDoNotParse) {
    const std::string deep(65, '(');
    for (const std::string& query : std::vector<std::string>{
             "", "kMDItemDisplayName", "kMDItemDisplayName = rep", "kMDItemDisplayName = \"rep",
             "(kMDItemDisplayName = \"a\"", "kMDItemDisplayName = \"a\" &&", "&& a = \"b\"",
             "a = \"b\" extra", "a = \"b\\", deep + "a = \"b\"" + std::string(65, ')')}) {
        EXPECT_FALSE(MetadataPredicate::parse(query)) << query;
    }
    EXPECT_TRUE(
        MetadataPredicate::parse(std::string(64, '(') + "a = \"b\"" + std::string(64, ')')));
}

} // namespace
} // namespace tarvello::platform
