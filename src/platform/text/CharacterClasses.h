#pragma once

#include <optional>

namespace tarvello::platform {

// Unicode general categories of one scalar. (White space and newlines: Trimming.h.)
bool isSeparatorCharacter(char32_t character); // Z: Zs, Zl, Zp
bool isControlCharacter(char32_t character);   // Cc
bool isFormatCharacter(char32_t character);    // Cf, zero-width joiners included
bool isLetter(char32_t character);             // L
bool isNumber(char32_t character);             // N
bool isLetterOrNumber(char32_t character);     // L or N
bool isDecimalDigit(char32_t character);       // Nd, any script
bool isNonspacingMark(char32_t character);     // Mn

// The scalar's numeric value in any script ("7", "٧", "Ⅶ", "½"); none for a non-number.
std::optional<double> numericValue(char32_t character);

} // namespace tarvello::platform
