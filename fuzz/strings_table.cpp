// The localized strings table of an installed application, as any package may ship it.

#include "FuzzSupport.h"
#include "launcher/catalog/StringsTable.h"
#include "platform/text/UTF8.h"

using tarvello::fuzz::require;

namespace {

std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (char character : text) {
        if (character == '"' || character == '\\') {
            result.push_back('\\');
        }
        result.push_back(character);
    }
    return result + "\"";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto bytes = tarvello::fuzz::textOf(data, size);
    auto table = tarvello::parseStringsTable(bytes);
    if (!table) {
        return 0;
    }
    std::string text;
    for (const auto& [key, value] : *table) {
        if (bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff")) {
            require(tarvello::platform::isValidUTF8(key) && tarvello::platform::isValidUTF8(value),
                    "a UTF-16 table reads as UTF-8");
        }
        text += quoted(key) + " = " + quoted(value) + ";\n";
    }
    require(tarvello::parseStringsTable(text) == table, "a table written out reads back");
    return 0;
}
