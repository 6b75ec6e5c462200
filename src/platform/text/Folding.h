#pragma once

#include <string>
#include <string_view>

namespace tarvello::platform {

enum class FoldingOptions : unsigned {
    none = 0,
    caseInsensitive = 1,
    diacriticInsensitive = 2,
    widthInsensitive = 4,
};

constexpr FoldingOptions operator|(FoldingOptions left, FoldingOptions right) {
    return static_cast<FoldingOptions>(static_cast<unsigned>(left) | static_cast<unsigned>(right));
}
constexpr bool contains(FoldingOptions options, FoldingOptions option) {
    return (static_cast<unsigned>(options) & static_cast<unsigned>(option)) != 0;
}

// Folds UTF-8 text for comparisons that ignore the chosen differences. Width: full-width and
// half-width forms become their ordinary counterparts (ligatures, superscripts and the like are
// left alone). Diacritics: nonspacing marks are removed after canonical decomposition. Case:
// full case folding, with the dotted and dotless i of Turkish and Azerbaijani locales. The result
// is in NFC. Ill-formed UTF-8 reads as U+FFFD.
std::string folding(std::string_view text, FoldingOptions options, const std::string& locale);
std::string folding(std::string_view text, FoldingOptions options); // current locale

// Full Unicode case mapping, independent of the locale.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// The key the Launcher searches by: folded case-, diacritic- and width-insensitively under the
// current locale, then lower-cased.
std::string foldedForSearch(std::string_view text);
std::string foldedForSearch(std::string_view text, const std::string& locale);

// Whether case folding under `locale` keeps the dotted and dotless i of Turkish and Azerbaijani
// apart ("tr_TR", "TR_TR", "tur_TR", "az", "aze").
bool usesTurkicCasing(const std::string& locale);

} // namespace tarvello::platform
