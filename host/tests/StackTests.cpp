/*
 * Tests how the Stack is read from text, written back to text and edited by index, using the
 * fixture's recording effects. Text goes in through restore(), which fills the effects and uses
 * the text up; saveStackText builds it again from the effects. The edits change the same list of
 * effects, and the count kept in the globals must follow it.
 */
#include <gtest/gtest.h>

#include "StackFixture.h"

namespace kivo::testing {
namespace {

using filter::appendEffect;
using filter::insertEffect;
using filter::removeEffect;
using filter::saveStackText;

TEST(StackText, RestoreSplitsEntriesAndHandsEachEffectItsSettings) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
        std::vector<std::string> settings;
    };
    // An unknown name, a factory that gives null and an empty entry are skipped without harm to
    // their neighbours. An entry's settings keep their closing ";", but the last entry may lack
    // it: "A,7" hands over "7".
    const Case cases[] = {
        {"A;B;", {"A", "B"}, {"", ""}},
        {"A;Unknown;B,1;", {"A", "B"}, {"", "1;"}},
        {"A,1,2;A,3,4;", {"A", "A"}, {"1,2;", "3,4;"}},
        {"A,7", {"A"}, {"7"}},
        {"A,1;;", {"A"}, {"1;"}},
        {"A", {"A"}, {""}},
        {"Null,1;B;", {"B"}, {""}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        StackFixture fixture;
        fixture.restore(c.text);
        ASSERT_EQ(fixture.names(), c.names) << c.text;
        for (size_t i = 0; i < c.settings.size(); ++i) {
            // Settings are loaded exactly once, even when they are empty.
            ASSERT_EQ(fixture.effect(i).loadedWith.size(), 1u);
            EXPECT_EQ(fixture.effect(i).loadedWith[0], c.settings[i]) << c.text;
        }
        EXPECT_EQ(fixture.globals.stackCount, c.names.size());
        // The text is used up and the position is back at 0, ready for the next restore.
        EXPECT_EQ(*fixture.globals.stackText, "");
        EXPECT_EQ(fixture.globals.parsePos, 0u);
    }
}

TEST(StackText, RestoreReadsTextsBeyond65535Characters) {
    StackFixture fixture;
    std::string text;
    while (text.size() < 70000) text += "A,12345;";
    text += "B;";
    fixture.restore(text);
    // "A,12345;" has 8 characters, so the loop ends at exactly 70000 after 8750 entries, and the B
    // makes 8751. A 16-bit position or count of characters would not get that far.
    EXPECT_EQ(fixture.globals.stackCount, 70000 / 8 + 1);
    EXPECT_EQ(fixture.names().back(), "B");
}

TEST(StackText, SaveReserialisesOnlyEffectsThatAskForIt) {
    StackFixture fixture;
    fixture.restore("A,1,2;B;A;");
    // Only the third effect still asks to be saved, so only its "A;" turns into "A,7;".
    fixture.effect(0).saveNeeded = false;
    fixture.effect(1).saveNeeded = false;
    saveStackText(fixture.globals, false);
    EXPECT_EQ(*fixture.globals.stackText, "A,1,2;B;A,7;");
    // With true the Stack is also given up after saving; the text is the same.
    saveStackText(fixture.globals, true);
    EXPECT_EQ(fixture.globals.stack, nullptr);
    EXPECT_EQ(*fixture.globals.stackText, "A,1,2;B;A,7;");
}

TEST(StackEdits, AppendInsertRemoveKeepTheCountAndOrder) {
    StackFixture fixture;
    EXPECT_EQ(appendEffect(fixture.globals, fixture.record, "A"), 0);
    EXPECT_EQ(appendEffect(fixture.globals, fixture.record, "B"), 1);
    EXPECT_EQ(insertEffect(fixture.globals, fixture.record, 1, "A"), 1);
    EXPECT_EQ(fixture.names(), (std::vector<std::string>{"A", "A", "B"}));
    // A factory that creates nothing changes nothing but still answers the last index.
    EXPECT_EQ(appendEffect(fixture.globals, fixture.record, "Null"), 2);
    EXPECT_EQ(appendEffect(fixture.globals, fixture.record, "Unknown"), 2);
    removeEffect(fixture.globals, 0);
    // An index past the end removes nothing.
    removeEffect(fixture.globals, 9);
    EXPECT_EQ(fixture.names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(fixture.globals.stackCount, 2u);
    // Moving takes the effect out and puts it in at an index of the Stack without it.
    filter::moveEffect(fixture.globals, 1, 0);
    EXPECT_EQ(fixture.names(), (std::vector<std::string>{"B", "A"}));
    // Without the moved effect one is left, so only 0 and 1 are places to put it. Index 2 is out
    // of range and the order stays.
    filter::moveEffect(fixture.globals, 0, 2);
    EXPECT_EQ(fixture.names(), (std::vector<std::string>{"B", "A"}));
}

}  // namespace
}  // namespace kivo::testing
