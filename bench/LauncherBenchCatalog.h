#pragma once

// Application-like names for the Launcher's search benchmarks, with the program's usage provider
// over a settings database of their own.
#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationUsageProvider.h"
#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"
#include "storage/LocalDataKey.h"
#include "storage/database/TarvelloSettingsDatabase.h"
#include "storage/learning/LauncherApplicationUsageRecorder.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tarvello::bench {

// A code point appended as UTF-8.
inline void appendUTF8(std::string& into, char32_t point) {
    if (point < 0x80) {
        into.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        into.push_back(static_cast<char>(0xC0 | (point >> 6)));
        into.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
        into.push_back(static_cast<char>(0xE0 | (point >> 12)));
        into.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        into.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
}

// Several thousand plain English words (LauncherBenchWords.txt, beside this file), as the
// names of an installed system are made of.
struct Vocabulary {
    std::vector<std::string> words;

    Vocabulary() {
        std::ifstream file(TARVELLO_BENCH_WORDS);
        for (std::string word; std::getline(file, word);) {
            if (!word.empty()) {
                words.push_back(word);
            }
        }
        if (words.size() < 1000) {
            std::fprintf(stderr, "the word list %s is missing or short\n", TARVELLO_BENCH_WORDS);
            std::abort();
        }
    }
};

inline const Vocabulary& vocabulary() {
    static const Vocabulary words;
    return words;
}

// How a name beyond ASCII is written: its words with Latin diacritics, or spelt in Cyrillic,
// Greek or CJK characters, as a localised desktop names its applications.
enum class Script { latinMarks, cyrillic, greek, cjk };

inline std::string capitalised(std::string word) {
    if (!word.empty()) {
        word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    }
    return word;
}

// The word with one of its letters marked (é, ü, ñ, ł...), when it holds one that takes a mark.
inline std::string withDiacritic(const std::string& word, std::mt19937& random) {
    static const std::map<char, std::u32string> marked = {
        {'a', U"áàâäåã"}, {'e', U"éèêëę"}, {'i', U"íìîï"}, {'o', U"óòôöøõő"}, {'u', U"úùûüű"},
        {'n', U"ñń"},     {'c', U"çčć"},   {'s', U"śšş"},  {'z', U"žżź"},     {'l', U"ł"},
        {'r', U"ř"},      {'y', U"ý"},     {'g', U"ğ"},    {'d', U"đ"}};
    std::vector<std::size_t> places;
    for (std::size_t at = 0; at < word.size(); ++at) {
        if (marked.contains(word[at])) {
            places.push_back(at);
        }
    }
    if (places.empty()) {
        return word;
    }
    const auto at =
        places[std::uniform_int_distribution<std::size_t>(0, places.size() - 1)(random)];
    const auto& choices = marked.at(word[at]);
    std::string result = word.substr(0, at);
    appendUTF8(result,
               choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random)]);
    result += word.substr(at + 1);
    return result;
}

// The word spelt letter by letter in Cyrillic or Greek, its first letter capital.
inline std::string transliterated(const std::string& word, Script script, std::mt19937& random) {
    // Lower-case letters for a..z.
    static constexpr char32_t cyrillic[] = {U'а', U'б', U'ц', U'д', U'е', U'ф', U'г', U'х', U'и',
                                            U'й', U'к', U'л', U'м', U'н', U'о', U'п', U'к', U'р',
                                            U'с', U'т', U'у', U'в', U'в', U'ж', U'ы', U'з'};
    static constexpr char32_t greek[] = {U'α', U'β', U'χ', U'δ', U'ε', U'φ', U'γ', U'η', U'ι',
                                         U'ι', U'κ', U'λ', U'μ', U'ν', U'ο', U'π', U'κ', U'ρ',
                                         U'σ', U'τ', U'υ', U'β', U'ω', U'ξ', U'ψ', U'ζ'};
    static const std::map<char32_t, char32_t> tonos = {{U'α', U'ά'}, {U'ε', U'έ'}, {U'η', U'ή'},
                                                       {U'ι', U'ί'}, {U'ο', U'ό'}, {U'υ', U'ύ'},
                                                       {U'ω', U'ώ'}};
    std::u32string letters;
    for (const char letter : word) {
        if (letter >= 'a' && letter <= 'z') {
            const auto at = static_cast<std::size_t>(letter - 'a');
            letters.push_back(script == Script::cyrillic ? cyrillic[at] : greek[at]);
        }
    }
    if (letters.empty()) {
        return word;
    }
    if (script == Script::greek) {
        if (letters.back() == U'σ') {
            letters.back() = U'ς';
        }
        // A stressed vowel marked now and then.
        if (std::uniform_int_distribution<int>(0, 1)(random) == 0) {
            for (auto& letter : letters) {
                if (auto found = tonos.find(letter); found != tonos.end()) {
                    letter = found->second;
                    break;
                }
            }
        }
    }
    // Both alphabets keep the capitals of these small letters 0x20 below them.
    const auto first = letters.front();
    if ((first >= U'а' && first <= U'я') || (first >= U'α' && first <= U'ω' && first != U'ς')) {
        letters.front() -= 0x20;
    }
    std::string text;
    for (const auto letter : letters) {
        appendUTF8(text, letter);
    }
    return text;
}

// Two or three ideographs standing for the word: the same word, the same characters.
inline std::string ideographs(const std::string& word) {
    const auto hash = std::hash<std::string>{}(word);
    std::string text;
    const auto count = 2 + hash % 2;
    for (std::size_t at = 0; at < count; ++at) {
        appendUTF8(text, static_cast<char32_t>(0x4E00 + (hash >> (at * 14)) % (0x9FA5 - 0x4E00)));
    }
    return text;
}

// A name of two to eight words, most capitalised; when `other`, written beyond ASCII in one
// script throughout, now and then keeping one word in English as a maker's name stays.
inline std::string applicationName(std::mt19937& random, bool other) {
    const auto& words = vocabulary().words;
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    static constexpr std::size_t wordCounts[] = {2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 5, 5, 6, 7, 8};
    const auto count = wordCounts[pick(std::size(wordCounts))];
    const auto script = static_cast<Script>(pick(4));
    const auto keptInEnglish = pick(3) == 0 ? pick(count) : count;
    std::string name;
    bool marked = false;
    bool lastWasIdeographs = false;
    for (std::size_t at = 0; at < count; ++at) {
        auto word = words[pick(words.size())];
        if (pick(5) != 0) {
            word = capitalised(std::move(word));
        }
        bool ideographic = false;
        if (other && at != keptInEnglish) {
            switch (script) {
            case Script::latinMarks:
                // At least one word of the name marked.
                if (!marked || pick(2) == 0) {
                    auto withMark = withDiacritic(word, random);
                    marked = marked || withMark != word;
                    word = std::move(withMark);
                }
                break;
            case Script::cyrillic:
            case Script::greek:
                word = transliterated(platform::lowercased(word), script, random);
                break;
            case Script::cjk:
                word = ideographs(platform::lowercased(word));
                ideographic = true;
                break;
            }
        }
        // Ideographs run on without spaces.
        if (at > 0 && !(ideographic && lastWasIdeographs)) {
            name += ' ';
        }
        name += word;
        lastWasIdeographs = ideographic;
    }
    return name;
}

// How many names in a hundred are written beyond ASCII: about a third, as on a desktop of
// applications in several languages.
inline int realisticOtherPercent(std::size_t) {
    return 33;
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

inline double percentile99(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, values.size() * 99 / 100)];
}

inline std::int64_t statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::atoll(line.c_str() + std::strlen(field));
        }
    }
    return 0;
}

// A store another run of the program made and still owns, with its catalogs: named to a copy
// of the program that measures in a process of its own.
inline constexpr const char* sharedStoreVariable = "TARVELLO_BENCH_STORE";

// The program's usage provider over a store of its own, installed for the whole run.
struct UsageStore {
    std::string folder;
    std::shared_ptr<TarvelloSettingsDatabase> database;
    bool owned = true; // made by this run, which fills it and removes it

    UsageStore() {
        if (const char* shared = std::getenv(sharedStoreVariable)) {
            folder = shared;
            owned = false;
        } else {
            std::string pattern = std::filesystem::temp_directory_path() / "tarvello-bench-XXXXXX";
            folder = ::mkdtemp(pattern.data());
        }
        LocalDataKey key{};
        key.fill(0x3c);
        LocalDataKeyCache::shared()->store(key);
        database = std::make_shared<TarvelloSettingsDatabase>(
            platform::URL::fileURL(folder + "/co.morvane.Tarvello/Tarvello.sqlite3"));
        auto store = database;
        LauncherApplicationUsageRecorder::serviceSlot().replace(
            std::make_shared<LauncherApplicationUsageRecorder>([store] { return store; }));
        LauncherApplicationUsageProvider::serviceSlot().replace(
            std::make_shared<SettingsDatabaseApplicationUsageProvider>());
    }
    ~UsageStore() {
        LauncherApplicationUsageProvider::serviceSlot().replace(nullptr);
        LauncherApplicationUsageRecorder::serviceSlot().replace(nullptr);
        database.reset();
        if (owned) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
};

inline UsageStore& usageStore() {
    static UsageStore store;
    return store;
}

// Application-like names in real bundle folders, spread over forty folders as installed
// applications share theirs; `otherPercent` of the names hold a word beyond ASCII. In a store
// another run made, the folders, names file and usage are there already.
struct Catalog {
    std::vector<LauncherApplicationItem> items;
    std::string namesFile;

    Catalog(std::size_t count, int otherPercent) {
        auto& store = usageStore();
        auto root =
            store.folder + "/catalog-" + std::to_string(count) + "-" + std::to_string(otherPercent);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> percent(0, 99);
        namesFile = root + "/names.txt";
        const bool made = store.owned;
        if (made) {
            std::filesystem::create_directories(root);
        }
        std::ofstream names;
        if (made) {
            names.open(namesFile);
        }
        for (std::size_t index = 0; index < count; ++index) {
            std::string name = applicationName(random, percent(random) < otherPercent);
            if (index % 7 == 0) {
                name += " " + std::to_string(2 + index % 23);
            }
            if (index % 5 == 0) {
                name = platform::lowercased(name);
            }
            auto path = root + "/Applications/Group " + std::to_string(index % 40) + "/App " +
                        std::to_string(index) + ".app";
            if (made) {
                std::filesystem::create_directories(path);
                names << name << '\n';
            }
            LauncherApplicationItem item{
                .name = name,
                .target = LauncherApplicationTarget::installedApplication(path),
                .bundleIdentifier = "com.example.app" + std::to_string(index),
                .addedAt = platform::Date{800000000.0 - 3600.0 * static_cast<double>(index)},
            };
            if (made && index % 10 == 0) {
                for (std::size_t use = 0; use <= index % 7; ++use) {
                    store.database->recordApplicationUsage(
                        path, platform::Date{800000000.0 - 600.0 * static_cast<double>(index)});
                }
            }
            if (index % 97 == 0) {
                item.runningState = LauncherApplicationItem::RunningState::otherSpaceWindow;
                item.showsInDockWhileRunning = true;
            }
            items.push_back(std::move(item));
        }
        // As the catalog and the index keep their items: resolved once, when they enter.
        resolveCanonicalPaths(items);
        LauncherApplicationUsageRecorder::shared().learnedUsageChanged();
    }
};

inline Catalog& catalog(std::size_t count, int otherPercent) {
    static std::map<std::pair<std::size_t, int>, std::unique_ptr<Catalog>> made;
    auto& entry = made[{count, otherPercent}];
    if (!entry) {
        entry = std::make_unique<Catalog>(count, otherPercent);
    }
    return *entry;
}

// How long a shell command took, in milliseconds; -1 when it failed.
inline double millisecondsOf(const std::string& command) {
    const auto started = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
        .count();
}

} // namespace tarvello::bench
