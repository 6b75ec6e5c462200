// Query texts of the metadata index: built from what the user types, escaped by the Launcher,
// but parsed here whatever they hold.

#include "FuzzSupport.h"
#include "platform/desktop/MetadataPredicate.h"

using namespace tarvello::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto predicate = MetadataPredicate::parse(tarvello::fuzz::textOf(data, size));
    if (!predicate) {
        return 0;
    }
    static const auto item = MetadataItem::make({.path = "/home/a/Résumé Report.pdf",
                                                 .displayName = "Résumé Report",
                                                 .lastUsedDate = Date{1},
                                                 .contentType = "com.adobe.pdf",
                                                 .contentTypeTree = {"com.adobe.pdf"},
                                                 .textContent = "quarterly figures"});
    predicate->matches(item);
    predicate->matches(MetadataItem::make({.path = "/"}));
    return 0;
}
