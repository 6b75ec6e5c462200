#include "platform/desktop/MetadataPredicate.h"

#include "platform/text/Folding.h"
#include "platform/text/UTF8.h"

#include <cctype>

namespace tarvello::platform {

namespace {

constexpr int maximumDepth = 64;
constexpr char32_t anyRun = 0x110000; // outside Unicode: cannot collide with a literal
constexpr char32_t anyOne = 0x110001;

bool isWordCharacter(char32_t character) {
    return isMetadataWordCharacter(character);
}

// Glob match of a whole text, iterative with one backtracking point.
bool globMatches(std::u32string_view pattern, std::u32string_view text) {
    std::size_t p = 0, t = 0, starP = std::u32string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == anyOne || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == anyRun) {
            starP = p++;
            starT = t;
        } else if (starP != std::u32string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == anyRun) {
        ++p;
    }
    return p == pattern.size();
}

} // namespace

struct MetadataPredicate::Comparison {
    enum class Name { displayName, fsName, other };

    std::string attribute;
    Name name = Name::other;
    std::u32string pattern; // folded literals, with anyRun and anyOne
    FoldingOptions folding = FoldingOptions::none;
    bool wordPrefix = false;
    bool existence = false; // the pattern is a lone "*"

    // A word-prefix pattern that starts with a character can only match a name with a word
    // starting with it.
    bool mayStartAWord(std::uint64_t wordStarts) const {
        if (!wordPrefix || pattern.empty() || pattern[0] == anyRun || pattern[0] == anyOne) {
            return true;
        }
        return (wordStarts & wordStartBit(pattern[0])) != 0;
    }

    bool matchesText(std::u32string_view value) const {
        if (!wordPrefix) {
            return globMatches(pattern, value);
        }
        // Most patterns start with a letter: only word starts holding it can match.
        const bool literalFirst = !pattern.empty() && pattern[0] != anyRun && pattern[0] != anyOne;
        bool previousIsWord = false;
        for (std::size_t start = 0; start < value.size(); ++start) {
            const bool isWord = isWordCharacter(value[start]);
            const bool wordStart = isWord && !previousIsWord;
            previousIsWord = isWord;
            if (wordStart && (!literalFirst || value[start] == pattern[0]) &&
                globMatches(pattern, value.substr(start))) {
                return true;
            }
        }
        return value.empty() && globMatches(pattern, value);
    }

    bool matchesValue(const PropertyValue& value, const MetadataItem& item) const {
        if (const auto* text = value.get<std::string>()) {
            const auto cd = FoldingOptions::caseInsensitive | FoldingOptions::diacriticInsensitive;
            if (folding == cd && name == Name::displayName) {
                return matchesText(item.foldedDisplayName);
            }
            if (folding == cd && name == Name::fsName) {
                return matchesText(item.foldedFSName);
            }
            return matchesText(decodeUTF8(
                folding == FoldingOptions::none ? *text : platform::folding(*text, folding)));
        }
        if (const auto* array = value.get<PropertyArray>()) {
            for (const auto& element : *array) {
                if (matchesValue(element, item)) {
                    return true;
                }
            }
        }
        return false;
    }

    bool matches(const MetadataItem& item) const {
        // Name queries are most of what runs: compare the folded names the item keeps without
        // building a value.
        const auto cd = FoldingOptions::caseInsensitive | FoldingOptions::diacriticInsensitive;
        if (name == Name::displayName && (folding == cd || existence)) {
            return !item.displayName.empty() &&
                   (existence || (mayStartAWord(item.displayNameWordStarts) &&
                                  matchesText(item.foldedDisplayName)));
        }
        if (name == Name::fsName && (folding == cd || existence)) {
            return !item.path.empty() && (existence || (mayStartAWord(item.fsNameWordStarts) &&
                                                        matchesText(item.foldedFSName)));
        }
        auto value = item.attribute(attribute);
        if (!value) {
            return false;
        }
        return existence || matchesValue(*value, item);
    }
};

struct MetadataPredicate::Junction {
    bool isAnd = false;
    std::vector<Node> operands;
};

namespace {

bool evaluate(const MetadataPredicate::Node& node, const MetadataItem& item);

// Either alternative needs one of its starts; all operands of a conjunction need theirs, and the
// first that names any is enough to test.
std::uint64_t requiredWordStarts(const MetadataPredicate::Node& node) {
    if (const auto* comparison =
            std::get_if<std::shared_ptr<const MetadataPredicate::Comparison>>(&node)) {
        const auto& c = **comparison;
        const bool isName = c.name != MetadataPredicate::Comparison::Name::other;
        const auto cd = FoldingOptions::caseInsensitive | FoldingOptions::diacriticInsensitive;
        if (!isName || c.folding != cd || c.existence || !c.wordPrefix || c.pattern.empty() ||
            c.pattern[0] == anyRun || c.pattern[0] == anyOne) {
            return 0;
        }
        return wordStartBit(c.pattern[0]);
    }
    const auto& junction = *std::get<std::shared_ptr<const MetadataPredicate::Junction>>(node);
    std::uint64_t required = 0;
    for (const auto& operand : junction.operands) {
        const auto starts = requiredWordStarts(operand);
        if (junction.isAnd && starts != 0) {
            return starts;
        }
        if (!junction.isAnd && starts == 0) {
            return 0;
        }
        required |= starts;
    }
    return required;
}

bool evaluate(const MetadataPredicate::Node& node, const MetadataItem& item) {
    if (const auto* comparison =
            std::get_if<std::shared_ptr<const MetadataPredicate::Comparison>>(&node)) {
        return (*comparison)->matches(item);
    }
    const auto& junction = *std::get<std::shared_ptr<const MetadataPredicate::Junction>>(node);
    for (const auto& operand : junction.operands) {
        if (evaluate(operand, item) != junction.isAnd) {
            return !junction.isAnd;
        }
    }
    return junction.isAnd;
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<MetadataPredicate::Node> parseAll() {
        auto node = parseOr(0);
        skipSpace();
        if (!node || position_ != text_.size()) {
            return std::nullopt;
        }
        return node;
    }

private:
    using Node = MetadataPredicate::Node;

    void skipSpace() {
        while (position_ < text_.size() &&
               std::isspace(static_cast<unsigned char>(text_[position_]))) {
            ++position_;
        }
    }
    bool take(std::string_view token) {
        skipSpace();
        if (text_.substr(position_).starts_with(token)) {
            position_ += token.size();
            return true;
        }
        return false;
    }

    std::optional<Node> parseJunction(int depth, bool isAnd) {
        auto first = isAnd ? parseOperand(depth) : parseJunction(depth, true);
        if (!first) {
            return std::nullopt;
        }
        auto junction = std::make_shared<MetadataPredicate::Junction>();
        junction->isAnd = isAnd;
        junction->operands.push_back(std::move(*first));
        while (take(isAnd ? "&&" : "||")) {
            auto next = isAnd ? parseOperand(depth) : parseJunction(depth, true);
            if (!next) {
                return std::nullopt;
            }
            junction->operands.push_back(std::move(*next));
        }
        if (junction->operands.size() == 1) {
            return std::move(junction->operands.front());
        }
        return Node(std::shared_ptr<const MetadataPredicate::Junction>(std::move(junction)));
    }
    std::optional<Node> parseOr(int depth) { return parseJunction(depth, false); }

    std::optional<Node> parseOperand(int depth) {
        if (take("(")) {
            if (depth >= maximumDepth) {
                return std::nullopt;
            }
            auto inner = parseOr(depth + 1);
            if (!inner || !take(")")) {
                return std::nullopt;
            }
            return inner;
        }
        return parseComparison();
    }

    std::optional<Node> parseComparison() {
        skipSpace();
        const auto start = position_;
        while (position_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[position_])) != 0 ||
                text_[position_] == '_')) {
            ++position_;
        }
        if (position_ == start) {
            return std::nullopt;
        }
        auto comparison = std::make_shared<MetadataPredicate::Comparison>();
        comparison->attribute = std::string(text_.substr(start, position_ - start));
        using Name = MetadataPredicate::Comparison::Name;
        comparison->name = comparison->attribute == MetadataAttributes::displayName
                               ? Name::displayName
                           : comparison->attribute == MetadataAttributes::fsName ? Name::fsName
                                                                                 : Name::other;
        if (!take("==") && !take("=")) {
            return std::nullopt;
        }
        skipSpace();
        std::vector<std::pair<std::string, char32_t>> pieces; // literal run, or a wildcard
        if (!parsePattern(pieces)) {
            return std::nullopt;
        }
        parseFlags(*comparison);
        comparison->existence = pieces.size() == 1 && pieces[0].second == anyRun;
        for (const auto& [literal, wildcard] : pieces) {
            if (wildcard != 0) {
                comparison->pattern.push_back(wildcard);
            } else {
                comparison->pattern += decodeUTF8(comparison->folding == FoldingOptions::none
                                                      ? literal
                                                      : folding(literal, comparison->folding));
            }
        }
        return Node(std::shared_ptr<const MetadataPredicate::Comparison>(std::move(comparison)));
    }

    bool parsePattern(std::vector<std::pair<std::string, char32_t>>& pieces) {
        if (position_ >= text_.size() || text_[position_] != '"') {
            return false;
        }
        ++position_;
        std::string literal;
        auto flush = [&] {
            if (!literal.empty()) {
                pieces.emplace_back(std::move(literal), 0);
                literal.clear();
            }
        };
        while (position_ < text_.size()) {
            const char character = text_[position_++];
            if (character == '"') {
                flush();
                return true;
            }
            if (character == '\\') {
                if (position_ >= text_.size()) {
                    return false;
                }
                literal.push_back(text_[position_++]);
            } else if (character == '*' || character == '?') {
                flush();
                pieces.emplace_back(std::string(), character == '*' ? anyRun : anyOne);
            } else {
                literal.push_back(character);
            }
        }
        return false;
    }

    void parseFlags(MetadataPredicate::Comparison& comparison) {
        unsigned options = 0;
        while (position_ < text_.size()) {
            const char flag = text_[position_];
            if (flag == 'c') {
                options |= static_cast<unsigned>(FoldingOptions::caseInsensitive);
            } else if (flag == 'd') {
                options |= static_cast<unsigned>(FoldingOptions::diacriticInsensitive);
            } else if (flag == 'w') {
                comparison.wordPrefix = true;
            } else {
                break;
            }
            ++position_;
        }
        comparison.folding = static_cast<FoldingOptions>(options);
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

} // namespace

std::optional<MetadataPredicate> MetadataPredicate::parse(std::string_view text) {
    auto root = Parser(text).parseAll();
    if (!root) {
        return std::nullopt;
    }
    return MetadataPredicate(std::move(*root));
}

MetadataPredicate::MetadataPredicate(Node root)
    : root_(std::move(root)), requiredNameWordStarts_(requiredWordStarts(root_)) {}

bool MetadataPredicate::matches(const MetadataItem& item) const {
    const auto starts = item.displayNameWordStarts | item.fsNameWordStarts;
    if (requiredNameWordStarts_ != 0 && (starts & requiredNameWordStarts_) == 0) {
        return false;
    }
    return evaluate(root_, item);
}

} // namespace tarvello::platform
