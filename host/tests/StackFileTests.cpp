/*
 * Checks the round trip between a Stack and a Stack file, and what stays untouched when either
 * direction fails. Saving writes the number of effects, a colon and the entries; loading replaces
 * the effects in the globals and names the Stack after the file. The name is reached through
 * filter::stackName(), which takes no globals, so it is shared by all tests here and those that
 * expect it to stay set it first. Each test works in a temporary folder that is removed
 * afterwards.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "StackFixture.h"
#include "state/FilterLibrary.h"
#include "persistence/StackFile.h"

namespace kivo::testing {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct StackFiles : ::testing::Test {
    StackFiles() {
        char pattern[] = "/tmp/kivo-stk-XXXXXX";
        folder = mkdtemp(pattern);
    }
    ~StackFiles() override { fs::remove_all(folder); }
    fs::path folder;
    // Starts with an empty Stack; tests fill it with restore().
    StackFixture fixture;
};

TEST(StackFileNames, ExtensionAndBaseNameRules) {
    EXPECT_EQ(filter::withStackExtension("d/name"), "d/name.stk");
    EXPECT_EQ(filter::withStackExtension("d/name.stk"), "d/name.stk");
    // The search for ".stk" minds case, so ".STK" does not count and the extension is added after
    // it.
    EXPECT_EQ(filter::withStackExtension("d/name.STK"), "d/name.STK.stk");
    // ".stk" anywhere in the name is enough, not just at its end.
    EXPECT_EQ(filter::withStackExtension("d/a.stk.old"), "d/a.stk.old");
    EXPECT_EQ(filter::stackNameFromPath("d/x.y/name.stk"), "name");
    EXPECT_EQ(filter::stackNameFromPath("d/x.y/name"), "name");
    // Only the last extension is taken off.
    EXPECT_EQ(filter::stackNameFromPath("a.b.stk"), "a.b");
    // ":" separates the data file's fields: a name taken from a file never holds one.
    EXPECT_EQ(filter::stackNameFromPath("d/a:b:c.stk"), "a_b_c");
}

TEST_F(StackFiles, SaveThenLoadGivesTheSameStackAndNamesIt) {
    fixture.restore("A,1,2;B;");
    // The first effect now keeps the text it was loaded with, "A,1,2;". The second still asks to
    // be saved and writes its 7, so "B;" becomes "B,7;".
    fixture.effect(0).saveNeeded = false;
    filter::saveStackFile(fixture.globals, (folder / "mine").string());
    EXPECT_EQ(readAll(folder / "mine.stk"), "2:A,1,2;B,7;");
    EXPECT_EQ(filter::stackName(), "mine");

    StackFixture other;
    // Three effects beforehand, so that two afterwards show the old ones were replaced and not
    // added to.
    other.restore("B;B;B;");
    filter::loadStackFile(other.globals, other.record, (folder / "mine.stk").string());
    EXPECT_EQ(other.names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(other.effect(0).loadedWith[0], "1,2;");
    EXPECT_EQ(other.effect(1).loadedWith[0], "7;");
    EXPECT_EQ(other.globals.stackCount, 2u);
}

TEST_F(StackFiles, EmptyStackSavesNothing) {
    filter::stackName() = "Custom";
    filter::saveStackFile(fixture.globals, (folder / "empty").string());
    EXPECT_FALSE(fs::exists(folder / "empty.stk"));
    EXPECT_EQ(filter::stackName(), "Custom");
}

TEST_F(StackFiles, ACountOfZeroLoadsAnEmptyStack) {
    // The count decides: with 0 the entries after it are not read.
    std::ofstream(folder / "zero.stk") << "0:A;B;";
    fixture.restore("A;");
    EXPECT_TRUE(filter::loadStackFile(fixture.globals, fixture.record, (folder / "zero.stk").string()));
    EXPECT_TRUE(fixture.names().empty());
    EXPECT_EQ(fixture.globals.stackCount, 0u);
    EXPECT_EQ(filter::stackName(), "zero");
}

// A file that cannot be read leaves the Stack and its name as they were.
TEST_F(StackFiles, AFileThatCannotBeReadKeepsTheStack) {
    // A folder and /proc/self/mem exist and may well open, but reading from them fails, which a
    // check of opening alone would not notice.
    fs::create_directory(folder / "folder.stk");
    const std::string unreadable[] = {(folder / "missing.stk").string(), (folder / "folder.stk").string(),
                                      "/proc/self/mem"};
    for (const std::string& path : unreadable) {
        fixture.restore("A;B;");
        filter::stackName() = "Mine";
        EXPECT_FALSE(filter::loadStackFile(fixture.globals, fixture.record, path)) << path;
        EXPECT_EQ(fixture.names(), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(filter::stackName(), "Mine");
        // Empties the Stack so that the next path starts afresh.
        filter::clearStack(fixture.globals);
    }
}

TEST_F(StackFiles, AFileThatCannotBeWrittenIsReportedAndKeepsTheName) {
    fixture.restore("A;");
    filter::stackName() = "Mine";
    // The parent folder does not exist, so no file can be made there.
    EXPECT_FALSE(filter::saveStackFile(fixture.globals, (folder / "missing" / "x").string()));
    EXPECT_EQ(filter::stackName(), "Mine");
}

}  // namespace
}  // namespace kivo::testing
