#include "stash/StashNotesStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvello {
namespace {

// A family of three joined by zero-width joiners: one character of 18 bytes.
const std::string family =
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";

class StashNotesStoreTest : public ::testing::Test {
protected:
    testing::TestEnvironment env;

    std::optional<std::string> stored() { return env.defaults().string(StashNotesStore::key); }
};

TEST_F(StashNotesStoreTest, AnEmptyNoteIsNoKeyAndATextIsStoredAtOnce) {
    StashNotesStore store;
    EXPECT_EQ(store.cachedText(), "");
    store.setText("Buy milk");
    EXPECT_EQ(stored(), "Buy milk");
    store.setText("");
    EXPECT_FALSE(env.defaults().object(StashNotesStore::key)) << "the key is removed";
    store.setText("x");
    EXPECT_EQ(stored(), "x");

    std::string long40k(40000, 'a');
    store.setText(long40k);
    EXPECT_EQ(stored()->size(), 32768u);
    EXPECT_EQ(store.cachedText().size(), 32768u);
}

TEST_F(StashNotesStoreTest, StoredValuesAreReadAsTextWithinTheLimit) {
    env.defaults().set(StashNotesStore::key, std::string(40000, 'b'));
    StashNotesStore longNote;
    EXPECT_EQ(longNote.cachedText().size(), 32768u);
    EXPECT_EQ(stored()->size(), 40000u) << "cut for use, not written back";

    env.defaults().set(StashNotesStore::key, 42);
    EXPECT_EQ(StashNotesStore().cachedText(), "") << "a value that is not text reads as empty";
}

TEST_F(StashNotesStoreTest, AnEditTakesOnlyTheRoomLeftCountedInCharacters) {
    struct Case {
        std::size_t note;
        std::size_t replaced;
        std::string replacement;
        std::string allowed;
    };
    std::vector<Case> cases{
        {0, 0, "abc", "abc"},
        {32768, 0, "a", ""},              // a full note takes nothing
        {32768, 1, "xy", "x"},            // replacing one character makes room for one
        {32767, 0, family + "z", family}, // a joined emoji is one character
        {5, 9, "ab", "ab"},               // more replaced than there is: clamped
    };
    for (const auto& c : cases) {
        EXPECT_EQ(allowedNoteReplacement(c.note, c.replaced, c.replacement), c.allowed)
            << c.note << " " << c.replaced;
    }
    EXPECT_EQ(allowedNoteReplacement(0, 0, std::string(40000, 'p')).size(), 32768u);
    std::string emojis;
    for (int index = 0; index < 32769; ++index) {
        emojis += family;
    }
    EXPECT_EQ(noteTextWithinLimit(emojis).size(), 32768u * family.size());
}

} // namespace
} // namespace tarvello
