#include "platform/text/CharacterClasses.h"

#include <unicode/uchar.h>

namespace tarvello::platform {

namespace {

bool isInCategories(char32_t character, uint32_t mask) {
    return (U_GET_GC_MASK(static_cast<UChar32>(character)) & mask) != 0;
}

} // namespace

bool isSeparatorCharacter(char32_t character) {
    return isInCategories(character, U_GC_Z_MASK);
}
bool isControlCharacter(char32_t character) {
    return isInCategories(character, U_GC_CC_MASK);
}
bool isFormatCharacter(char32_t character) {
    return isInCategories(character, U_GC_CF_MASK);
}
bool isLetter(char32_t character) {
    return isInCategories(character, U_GC_L_MASK);
}
bool isNumber(char32_t character) {
    return isInCategories(character, U_GC_N_MASK);
}
bool isLetterOrNumber(char32_t character) {
    return isInCategories(character, U_GC_L_MASK | U_GC_N_MASK);
}
bool isDecimalDigit(char32_t character) {
    return isInCategories(character, U_GC_ND_MASK);
}
bool isNonspacingMark(char32_t character) {
    return isInCategories(character, U_GC_MN_MASK);
}

std::optional<double> numericValue(char32_t character) {
    double value = u_getNumericValue(static_cast<UChar32>(character));
    if (value == U_NO_NUMERIC_VALUE) {
        return std::nullopt;
    }
    return value;
}

} // namespace tarvello::platform
