#include "foundation/TarvelloRecordedKey.h"

#include "platform/text/Folding.h"

#include <algorithm>
#include <map>

namespace tarvello {

namespace {

bool hasControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

} // namespace

std::string TarvelloRecordedKey::makeDisplayName(std::uint16_t keyCode,
                                                 const std::optional<std::string>& characters) {
    static const std::map<std::uint16_t, const char*> named = {
        {36, "Return"},      {76, "Return"},     {48, "Tab"},         {49, "Space"},
        {51, "Delete"},      {53, "Esc"},        {115, "Home"},       {116, "Page Up"},
        {119, "End"},        {121, "Page Down"}, {123, "Left Arrow"}, {124, "Right Arrow"},
        {125, "Down Arrow"}, {126, "Up Arrow"},
    };
    if (auto found = named.find(keyCode); found != named.end()) {
        return found->second;
    }
    if (characters && !characters->empty()) {
        static const std::map<std::string, const char*> single = {
            {"\t", "Tab"}, {"\r", "Return"}, {"\x1B", "Esc"}, {" ", "Space"}};
        if (auto found = single.find(*characters); found != single.end()) {
            return found->second;
        }
        if (!hasControlCharacter(*characters)) {
            return platform::uppercased(*characters);
        }
    }
    return "Key " + std::to_string(keyCode);
}

} // namespace tarvello
