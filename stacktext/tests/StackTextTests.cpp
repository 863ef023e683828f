#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "kivo/stacktext/StackText.h"

namespace kivo::stacktext {
namespace {

using namespace std::string_literals;

TEST(StackTextGrammar, EntriesSplitAtTheFirstSemicolonAndNamesAtTheFirstComma) {
    struct Case {
        std::string text;
        std::vector<std::string> names, settings;
    };
    const Case cases[] = {
        {"A,5,20;B;", {"A", "B"}, {"5,20;", ""}},
        {"A,7", {"A"}, {"7"}},
        {"A,1;;", {"A", ""}, {"1;", ""}},
        {"A", {"A"}, {""}},
        {"A,", {"A"}, {""}},
        {"A,1;\r\n", {"A", "\r\n"}, {"1;", ""}},
        {"A\0B,1;"s, {"A\0B"s}, {"1;"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names, settings;
        for (const Entry& entry : entries(c.text)) {
            names.emplace_back(entry.name);
            settings.emplace_back(entry.settings);
        }
        EXPECT_EQ(names, c.names) << c.text;
        EXPECT_EQ(settings, c.settings) << c.text;
    }
}

TEST(StackTextGrammar, TrailingWhiteSpaceIsWhatNoNameHolds) {
    const std::pair<std::string, size_t> cases[] = {
        {"A,1;\r\n", 4}, {"A;\t \n", 2}, {"A;", 2}, {" \r\n", 0}, {"", 0},
        {"A,7\n", 3}, {"A;B,1,2 \n", 7},  // the filter reads past it in the last value
        {"A;B\n", 4},                     // but here it is part of the name
        {"A;\nB;", 5}, {"A;\0"s, 3},      // neither is white space at the end
    };
    for (const auto& [text, length] : cases) EXPECT_EQ(lengthBeforeTrailingSpace(text), length) << text;
}

TEST(StackTextGrammar, ValuesRunToTheNextSeparatorAndReadAsUnsignedDecimals) {
    EXPECT_EQ(nextValue("5,20;", 0).token, "5");
    EXPECT_EQ(nextValue("5,20;", 0).next, 2u);
    EXPECT_EQ(nextValue("5,20;", 2).next, 5u);
    EXPECT_EQ(nextValue("7", 0).next, 0u);
    EXPECT_EQ(nextValue("7", 9).token, "");
    const std::pair<std::string, uint32_t> numbers[] = {
        {"12", 12}, {" 12x", 12}, {"-5", 4294967291u}, {"", 0}, {"x", 0}, {"4294967296", 0}, {"1\0002"s, 1}};
    for (const auto& [token, number] : numbers) EXPECT_EQ(tokenNumber(token), number) << token;
}

TEST(StackFileGrammar, CountSeparatorAndTextAsTheStreamReadsThem) {
    struct Case {
        std::string content;
        uint32_t count;
        std::string text;
        bool wellFormed;
    };
    const Case cases[] = {
        {"2:A,5,20;B;", 2, "A,5,20;B;", true},
        {" \n2:A;", 2, "A;", true},
        {"0:A;", 0, "A;", true},
        {"2 :A;", 2, ":A;", false},           // the one character skipped is the blank
        {"2xA;", 2, "A;", false},
        {"+2:A;", 2, "A;", false},
        {"-1:A;", UINT32_MAX, "A;", false},  // wraps, as unsigned reading does
        {"2", 2, "", false},
        {"A;", 0, "A;", false},
        {"", 0, "", false},
        {"4294967296:A;", UINT32_MAX, "A;", false},
        {"99999999999999999999:A;", UINT32_MAX, ":A;", false},  // overflow: nothing more is skipped
    };
    for (const Case& c : cases) {
        const StackFileParts parts = splitStackFile(c.content);
        EXPECT_EQ(parts.count, c.count) << c.content;
        EXPECT_EQ(parts.text, c.text) << c.content;
        EXPECT_EQ(parts.wellFormed, c.wellFormed) << c.content;
    }
}

// What a repeat under window 7 finds: the skimming check agrees with the
// full read about whether a Stack text is there.
TEST(DataFileGrammar, ARecordHoldsAStackOnlyUnderItsWindowWithATextAfterTheName) {
    struct Case {
        const char* content;
        bool holdsStack;
    } cases[] = {
        {"7:0:1:2:Mine:A,5,20;B;", true},
        {" 7 :0:1:0::B;", true},  // blanks before numbers; the count is not checked against the text
        {"8:0:1:2:Mine:A,5,20;B;", false},  // another window's
        {"7:0:1:1:Mine:", false},
        {"7:0:1:1:Mine", false},  // no separator after the name
        {"7:0:1:x:Mine:A;", false},  // the count does not parse
        {"7:0:1", false},
        {"", false},
    };
    for (const Case& c : cases) {
        std::istringstream skimmed(c.content), read(c.content);
        EXPECT_EQ(recordHoldsStack(skimmed, 7), c.holdsStack) << c.content;
        EXPECT_EQ(!readDataRecord(read, 7).stackText.empty(), c.holdsStack) << c.content;
    }
    std::istringstream full("7:1:0:2:Mine:A,5,20;B;");
    const DataRecord record = readDataRecord(full, 7);
    EXPECT_EQ(record.memoryWarnings, 0);
    EXPECT_EQ(record.stackCount, 2u);
    EXPECT_EQ(record.stackName, "Mine");
    EXPECT_EQ(record.stackText, "A,5,20;B;");
}

}  // namespace
}  // namespace kivo::stacktext
