#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// Decides whether an application name answers a typed query, and how well. Pure: no state, no
// input or output, any thread. Positions and lengths count user-perceived characters.
//
// A name matches when the query matches it under the current locale's folding, under the plain
// (locale-independent) folding, or, plainly folded, its Latin letters spelt in ASCII ("lodz"
// finds "Łódź"); the best of these answers.
struct LauncherNameMatcher {
    // Lower is better.
    enum class Tier { exact = 0, prefix = 1, wordInitials = 2, substring = 3, subsequence = 4 };

    struct Match {
        Tier tier = Tier::exact;
        // 0 except for subsequence matches, where it lies in (0, 1].
        double compactness = 0;

        bool operator==(const Match&) const = default;
    };

    // White space, newlines and "-_./+&:".
    struct WordSeparators {
        bool contains(char32_t character) const;
    };

    // Text with its characters' ends found once, so that matching compares bytes.
    struct CharacterText {
        std::string text;
        // Byte offset after each character; empty when every byte is a character of its own.
        std::vector<std::uint32_t> ends;

        explicit CharacterText(std::string text = {});
        std::size_t characterCount() const { return ends.empty() ? text.size() : ends.size(); }
        std::size_t end(std::size_t character) const {
            return ends.empty() ? character + 1 : ends[character];
        }
    };

    // One folding of a query or a name and what matching needs of it.
    struct Form {
        CharacterText normalised;
        CharacterText compact;
        CharacterText initials; // names only

        bool operator==(const Form& other) const {
            return normalised.text == other.normalised.text;
        }
    };

    // Which bytes a text holds, bit (byte & 127) for each: exact for ASCII text, and for any
    // text a superset test that no match can fail.
    using ByteSet = std::array<std::uint64_t, 2>;

    // What matching needs of a name, apart from the name so that a search over many names reads
    // little memory: the bytes of every form, and for a `plain` name (one form, one byte a
    // character, short) its texts, copied one after another into a store shared by the names
    // of a list.
    struct NameSummary {
        ByteSet bytes{};
        std::uint32_t textsAt = 0; // normalised, compact, then initials
        std::uint8_t normalisedLength = 0;
        std::uint8_t compactLength = 0;
        std::uint8_t initialsLength = 0;
        char first = 0; // of the normalised text
        bool plain = false;
        bool oneByte = false; // the normalised text is a single byte
    };

    // A query normalised once, for matching it against many names.
    class PreparedQuery {
    public:
        explicit PreparedQuery(std::string_view query);

        const std::string& locale() const { return locale_; }
        // Every name this query matches also matches `previous` (prepared under the same
        // locale), so a search may look among the previous matches only.
        bool narrows(const PreparedQuery& previous) const;
        // The query when it is one character, not white space, that folds to itself; else 0.
        char singleCharacter() const { return single_; }
        // Its folded text, when it is the only one (the plain folding gives the same); else empty.
        std::string_view onlyFoldedText() const {
            return plain_ ? std::string_view() : std::string_view(localeForm_.normalised.text);
        }
        // Its folded text without white space, when that is the only one and every byte of it
        // is a character; else empty.
        std::string_view onlyBytewiseCompactText() const {
            return bytewise_ ? std::string_view(localeForm_.compact.text) : std::string_view();
        }
        // Its folded characters and those without white space, when its folding is the only
        // one (the plain folding gives the same); else null.
        const CharacterText* onlyFoldedCharacters() const {
            return plain_ ? nullptr : &localeForm_.normalised;
        }
        const CharacterText* onlyCompactCharacters() const {
            return plain_ ? nullptr : &localeForm_.compact;
        }
        // A name matches only if it holds every byte of one of these (its folding's and the
        // plain folding's), as `NameSummary::bytes` counts them.
        const ByteSet& localeBytes() const { return localeBytes_; }
        const ByteSet& plainBytes() const { return plainBytes_; }

    private:
        friend struct LauncherNameMatcher;
        const Form& plain() const { return plain_ ? *plain_ : localeForm_; }

        std::string locale_;
        Form localeForm_;
        std::optional<Form> plain_; // only when it differs
        ByteSet localeBytes_{};     // of the compact forms: a match needs them in the name
        ByteSet plainBytes_{};
        bool bytewise_ = false; // one form, one byte a character
        char single_ = 0;       // the query when it is one such character, not white space
    };

    // A name normalised once (under the current locale), for matching it against many queries.
    class PreparedName {
    public:
        explicit PreparedName(std::string_view name);
        PreparedName(std::string_view name, const std::string& locale);

        // Appends a plain name's texts to `texts`.
        NameSummary summary(std::string& texts) const;
        // Its distinct folded texts (empty where a form is missing or repeats one before it).
        std::array<std::string_view, 3> foldedTexts() const;
        // Its distinct word initials, as `foldedTexts`.
        std::array<std::string_view, 3> initialsTexts() const;
        // Every byte of its only folded text is a character: a byte prefix is a prefix.
        bool isBytewise() const;
        // Its forms: the locale's, then the plain one and the ASCII spelling where they differ.
        std::array<const Form*, 3> forms() const {
            return {&localeForm_, plain_.get(), latin_.get()};
        }

    private:
        friend struct LauncherNameMatcher;
        const Form& plain() const { return plain_ ? *plain_ : localeForm_; }
        std::array<std::string_view, 3> distinctTexts(CharacterText Form::*text) const;

        Form localeForm_;
        // Held apart, as most names have neither: a list of names stays small and copies cheaply.
        std::shared_ptr<const Form> plain_; // only when it differs
        std::shared_ptr<const Form> latin_; // only when it differs from the plain form
    };

    // Both texts are normalised here; callers need not fold or trim them.
    static std::optional<Match> match(std::string_view query, std::string_view name);
    static std::optional<Match> match(const PreparedQuery& query, std::string_view name);
    // The name must have been prepared under the query's locale.
    static std::optional<Match> match(const PreparedQuery& query, const PreparedName& name);
    // The same answer, reading `name` only when its summary cannot settle it (a `plain` name's
    // texts settle it: its prepared name may then be null). Inline: a search calls it once per
    // name.
    static std::optional<Match> match(const PreparedQuery& query, const NameSummary& summary,
                                      std::string_view texts, const PreparedName* name) {
        const auto& wanted = query.localeBytes_;
        const auto& alternative = query.plainBytes_;
        const auto& held = summary.bytes;
        if (((wanted[0] & ~held[0]) | (wanted[1] & ~held[1])) != 0 &&
            ((alternative[0] & ~held[0]) | (alternative[1] & ~held[1])) != 0) {
            return std::nullopt;
        }
        if (query.single_ == 0 || !summary.plain) {
            return matchReadingName(query, summary, texts, name);
        }
        // One character against one byte-per-character form: where it stands decides the tier.
        if (summary.first == query.single_) {
            return Match{summary.oneByte ? Tier::exact : Tier::prefix, 0};
        }
        return Match{Tier::substring, 0}; // a byte of the name, and every byte a character
    }

    static std::optional<Tier> tierFromRawValue(int rawValue);

private:
    static std::optional<Match> matchReadingName(const PreparedQuery& query,
                                                 const NameSummary& summary, std::string_view texts,
                                                 const PreparedName* name);

public:
    static const WordSeparators& wordSeparators();

    // Folded case-, diacritic- and width-insensitively under the current locale, lower-cased.
    static std::string normalised(std::string_view text);
    static std::string removingWhitespace(std::string_view text);
    // First character of every word of a normalised name: "my-app_beta" gives "mab".
    static std::string wordInitials(std::string_view normalisedName);
    // How tightly the compact query's characters sit, in order, in the compact name; none when
    // they do not all appear in order (or the query is empty).
    static std::optional<double> subsequenceCompactness(std::string_view compactQuery,
                                                        std::string_view compactName);
    // The same of `count` characters bound from character `first` to character `last`.
    static double compactness(std::size_t count, std::size_t first, std::size_t last) {
        double span = static_cast<double>(last - first + 1);
        return 0.3 * (1.0 / static_cast<double>(first + 1)) +
               0.7 * (static_cast<double>(count) / (span < 1.0 ? 1.0 : span));
    }
};

} // namespace tarvello
