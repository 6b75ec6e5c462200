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
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// A large vocabulary of made-up words, as the names of an installed system in many languages
// hold: plain ASCII words of syllables, and apart words beyond ASCII (Latin with diacritics,
// Cyrillic, Greek, CJK, Arabic). The same words on every run.
struct Vocabulary {
    std::vector<std::string> ascii;
    std::vector<std::string> other;

    static constexpr std::size_t asciiCount = 12000;
    static constexpr std::size_t otherCount = 8000;

    Vocabulary() {
        std::mt19937 random(11);
        const auto pick = [&](std::size_t count) {
            return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
        };
        static constexpr const char* onsets[] = {
            "b",  "c",  "d",  "f",  "g",  "h",  "j",  "k",  "l",  "m",  "n",  "p",  "r",  "s",
            "t",  "v",  "w",  "z",  "br", "cl", "cr", "dr", "fl", "gr", "pl", "pr", "sh", "sk",
            "sp", "st", "th", "tr", "ch", "qu", "x",  "y",  "",   "",   "sc", "gl", "wh", "kn"};
        static constexpr const char* nuclei[] = {"a",  "e",  "i", "o",  "u",  "ai", "ea",
                                                 "io", "ou", "y", "ee", "oo", "ia"};
        static constexpr const char* codas[] = {"",  "",  "",   "n",  "r",  "s",  "t",  "x",
                                                "l", "m", "ck", "nd", "rt", "st", "ng", "ph"};
        const auto latin = [&] {
            std::string word;
            const auto syllables = 1 + pick(3);
            for (std::size_t at = 0; at < syllables; ++at) {
                word += onsets[pick(std::size(onsets))];
                word += nuclei[pick(std::size(nuclei))];
                word += codas[pick(std::size(codas))];
            }
            word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
            return word;
        };
        for (std::size_t index = 0; index < asciiCount; ++index) {
            ascii.push_back(latin());
        }
        // Latin letters with diacritics, as they replace a plain vowel or consonant.
        static constexpr char32_t accented[] = {
            U'é', U'è', U'ê', U'ë', U'á', U'à', U'â', U'ä', U'å', U'ã', U'í', U'ï', U'ó', U'ö',
            U'ô', U'ø', U'õ', U'ú', U'ü', U'û', U'ñ', U'ç', U'ł', U'ś', U'č', U'š', U'ž', U'ř',
            U'ğ', U'ş', U'ı', U'ő', U'ű', U'æ', U'ß', U'đ', U'ą', U'ę', U'ż', U'ý', U'Ö', U'É'};
        const auto range = [&](std::string& word, char32_t first, char32_t last) {
            appendUTF8(word, first + static_cast<char32_t>(pick(last - first + 1)));
        };
        for (std::size_t index = 0; index < otherCount; ++index) {
            std::string word;
            switch (index % 6) {
            case 0:
            case 1: { // Latin with one or two diacritics
                word = latin();
                const auto marks = 1 + pick(2);
                for (std::size_t mark = 0; mark < marks; ++mark) {
                    // On a letter, never on a byte of the mark before: the names stay UTF-8.
                    std::vector<std::size_t> letters;
                    for (std::size_t at = 0; at < word.size(); ++at) {
                        if (static_cast<unsigned char>(word[at]) < 0x80) {
                            letters.push_back(at);
                        }
                    }
                    if (letters.empty()) {
                        break;
                    }
                    const auto at = letters[pick(letters.size())];
                    std::string marked = word.substr(0, at);
                    appendUTF8(marked, accented[pick(std::size(accented))]);
                    marked += word.substr(at + 1);
                    word = std::move(marked);
                }
                break;
            }
            case 2: { // Cyrillic, capitalised
                const auto letters = 3 + pick(7);
                range(word, U'А', U'Я');
                for (std::size_t at = 1; at < letters; ++at) {
                    range(word, U'а', U'я');
                }
                break;
            }
            case 3: { // Greek, with a tonos now and then
                const auto letters = 3 + pick(7);
                range(word, U'Α', U'Ω');
                for (std::size_t at = 1; at < letters; ++at) {
                    if (pick(6) == 0) {
                        appendUTF8(word, U"άέήίόύώ"[pick(7)]);
                    } else {
                        range(word, U'α', U'ω');
                    }
                }
                break;
            }
            case 4: { // CJK
                const auto characters = 2 + pick(3);
                for (std::size_t at = 0; at < characters; ++at) {
                    range(word, 0x4E00, 0x9FA5);
                }
                break;
            }
            default: { // Arabic
                const auto letters = 3 + pick(6);
                for (std::size_t at = 0; at < letters; ++at) {
                    range(word, 0x0627, 0x064A);
                }
                break;
            }
            }
            other.push_back(std::move(word));
        }
    }
};

inline const Vocabulary& vocabulary() {
    static const Vocabulary words;
    return words;
}

// A name of one to four words; with a word beyond ASCII when `other`, then often its first word
// too, as a localised name is one language throughout.
inline std::string applicationName(std::mt19937& random, bool other) {
    const auto& words = vocabulary();
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    static constexpr std::size_t wordCounts[] = {1, 2, 2, 2, 3, 3, 3, 4};
    const auto count = wordCounts[pick(std::size(wordCounts))];
    const auto otherAt = pick(count);
    std::string name;
    for (std::size_t at = 0; at < count; ++at) {
        if (at > 0) {
            name += ' ';
        }
        const bool beyond = other && (at == otherAt || pick(2) == 0);
        name +=
            beyond ? words.other[pick(words.other.size())] : words.ascii[pick(words.ascii.size())];
    }
    return name;
}

// How many names in a hundred hold a word beyond ASCII in a catalog of `count`: few on a
// desktop of a few thousand applications, many in the large lists made to test scale.
inline int realisticOtherPercent(std::size_t count) {
    return count <= 2000 ? 2 : 37;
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
