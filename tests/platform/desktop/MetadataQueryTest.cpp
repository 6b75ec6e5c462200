#include "platform/desktop/MetadataQuery.h"

#include <gtest/gtest.h>

namespace tarvello::platform {
namespace {

// Two tables, so that handles count through both; every attribute present and absent somewhere.
std::unique_ptr<TableMetadataQuery> executedQueryOverFixture() {
    auto first = std::make_shared<const std::vector<MetadataItem>>(std::vector{
        MetadataItem::make({.path = "/a/bare"}),
        MetadataItem::make({.path = "/a/full.pdf",
                            .displayName = "Full",
                            .lastUsedDate = Date{7},
                            .contentChangeDate = Date{3},
                            .contentType = "com.adobe.pdf",
                            .contentTypeTree = {"com.adobe.pdf", "public.data"}}),
    });
    auto second = std::make_shared<const std::vector<MetadataItem>>(std::vector{
        MetadataItem::make({.path = "/b/dated", .contentChangeDate = Date{9}}),
        MetadataItem::make({.path = "/b/typed", .contentType = "public.text"}),
    });
    auto query =
        TableMetadataQuery::make(R"(kMDItemFSName == "*")", std::nullopt,
                                 [=](const auto&) -> std::optional<TableMetadataQuery::Tables> {
                                     return TableMetadataQuery::Tables{first, second};
                                 });
    query->setSearchScope({"/"});
    EXPECT_TRUE(query->execute());
    return query;
}

TEST(MetadataQueryTest, RecordsAgreeWithTheAttributeDictionaries) {
    const auto query = executedQueryOverFixture();
    ASSERT_EQ(query->resultCount(), 4u);
    // Out of order, repeated and one handle past the end, which both reads leave out.
    const std::vector<std::size_t> items = {3, 1, 0, 2, 1, 4};
    const auto records = query->copyRecords(items);
    ASSERT_TRUE(records);
    EXPECT_EQ(records, query->MetadataQuery::copyRecords(items));

    ASSERT_EQ(records->size(), 5u);
    EXPECT_EQ(
        (*records)[1],
        (MetadataRecord{.path = "/a/full.pdf",
                        .displayName = "Full",
                        .lastUsedDate = Date{7},
                        .contentChangeDate = Date{3},
                        .contentTypeTree = std::vector<std::string>{"com.adobe.pdf", "public.data"},
                        .contentType = "com.adobe.pdf"}));
    EXPECT_EQ((*records)[2], MetadataRecord{.path = "/a/bare"});
    EXPECT_EQ((*records)[3], (MetadataRecord{.path = "/b/dated", .contentChangeDate = Date{9}}));
}

TEST(MetadataQueryTest, NoRecordsBeforeARunOrFromADictionaryOfAnotherShape) {
    auto query = TableMetadataQuery::make(R"(kMDItemFSName == "*")", std::nullopt,
                                          [](const auto&) { return std::nullopt; });
    EXPECT_FALSE(query->copyRecords({0}));

    // An index whose dictionaries hold values of other types gives records without them.
    struct Misshaped final : MetadataQuery {
        void setSearchScope(const std::vector<std::string>&) override {}
        bool execute() override { return true; }
        std::size_t resultCount() const override { return 1; }
        std::optional<std::size_t> resultAtIndex(std::size_t) const override { return 0; }
        std::optional<PropertyValue>
        copyAttributes(const std::vector<std::size_t>&,
                       const std::vector<std::string>&) const override {
            return PropertyValue(PropertyArray{PropertyDictionary{
                {"kMDItemPath", "/p"},
                {"kMDItemDisplayName", 5},
                {"kMDItemLastUsedDate", "yesterday"},
                {"kMDItemContentTypeTree", PropertyArray{"public.data", 1}},
            }});
        }
    } misshaped;
    EXPECT_EQ(misshaped.copyRecords({0}), std::optional(std::vector{MetadataRecord{.path = "/p"}}));
}

} // namespace
} // namespace tarvello::platform
