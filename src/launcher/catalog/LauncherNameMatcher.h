#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// Decides whether an application name answers a typed query, and how well. Pure: no state, no
// input or output, any thread. Positions and lengths count user-perceived characters.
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

    // A query normalised once, for matching it against many names.
    class PreparedQuery {
    public:
        explicit PreparedQuery(std::string_view query);

    private:
        friend struct LauncherNameMatcher;
        // Read from the locale once per query, not once per name.
        bool asciiFoldsByLowercasing_;
        std::string normalised_;
        std::vector<std::string> characters_;
        std::string compact_;
        std::vector<std::string> compactCharacters_;
    };

    // Both texts are normalised here; callers need not fold or trim them.
    static std::optional<Match> match(std::string_view query, std::string_view name);
    static std::optional<Match> match(const PreparedQuery& query, std::string_view name);

    static std::optional<Tier> tierFromRawValue(int rawValue);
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
};

} // namespace tarvello
