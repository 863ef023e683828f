/*
 * Checks reading and writing of the data file, one line of colon-separated fields that begins with
 * the host window and ends with the Stack text. Each test gets its own temporary folder, writes a
 * starting file there, calls the filter's read or write function on the fixture's globals, and
 * compares the values, the raw bytes and the number of files left in Data. The host window, the
 * Stack name and the message box handler live outside the fixture, so the constructor sets them
 * before any test body runs.
 */
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <filesystem>
#include <iterator>
#include <fstream>

#include <gtest/gtest.h>

#include "StackFixture.h"
#include "state/FilterLibrary.h"
#include "kivo/ui/MessageBox.h"
#include "persistence/DataFile.h"

namespace kivo::testing {
namespace {

namespace fs = std::filesystem;

struct DataFile : ::testing::Test {
    DataFile() {
        char pattern[] = "/tmp/kivo-dat-XXXXXX";
        folder = mkdtemp(pattern);
        fs::create_directory(folder / "Data");
        filter::setFilterFolder(folder.string());
        filter::hostWindow() = 1052;
        filter::stackName() = "Custom";
        // Collects the box texts and answers OK so that no test waits for a user. The handler
        // captures this, so the destructor has to put the previous one back before the members go.
        previous = ui::setMessageBoxHandler([this](const ui::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return ui::kAnswerOk;
        });
    }
    ~DataFile() override {
        ui::setMessageBoxHandler(std::move(previous));
        fs::remove_all(folder);
    }
    // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
    // closed before the filter opens the file.
    void write(const std::string& text) { std::ofstream(folder / "Data" / "KivoStack.dat", std::ios::binary) << text; }
    std::string content() const {
        std::ifstream file(folder / "Data" / "KivoStack.dat", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    fs::path folder;
    StackFixture fixture;
    std::vector<std::string> boxes;
    ui::MessageBoxHandler previous;
};

TEST_F(DataFile, ReadsEveryFieldOfTheSameHostWindowAndStopsAtTheFirstBadOne) {
    struct Case {
        const char* file;
        bool memoryWarnings;
        uint32_t stackCount;
        const char* name;
        const char* text;
    };
    // Fields before the bad one still count: with "x" as the stack count, the third field has
    // already turned memoryWarnings off, while count, name and text keep their starting values.
    const Case cases[] = {
        {"1052:0:0:2:Mine:A,5,20;B;", false, 2, "Mine", "A,5,20;B;"},
        {" 1052 : 1 : 0 : 2 :Mine:A;", false, 2, "Mine", "A;"},
        {"1052:0:0:1:No colon", false, 1, "No colon", ""},
        {"7:0:0:2:Other:A;", true, 0, "Custom", ""},
        {"1052:0:0:x:Bad:A;", false, 0, "Custom", ""},
        {"garbage", true, 0, "Custom", ""},
        {"", true, 0, "Custom", ""},
    };
    for (const Case& c : cases) {
        write(c.file);
        fixture.globals.memoryWarnings = true;
        fixture.globals.stackCount = 0;
        // The Stack text is not reset here. The "No colon" row follows one that leaves "A;" and
        // expects "", so the read itself has to empty it.
        filter::stackName() = "Custom";
        filter::readDataFile(fixture.globals);
        EXPECT_EQ(fixture.globals.memoryWarnings, c.memoryWarnings) << c.file;
        EXPECT_EQ(fixture.globals.stackCount, c.stackCount) << c.file;
        EXPECT_EQ(filter::stackName(), c.name) << c.file;
        EXPECT_EQ(*fixture.globals.stackText, c.text) << c.file;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DataFile, WriteThenReadGivesTheSameValuesAndReplacesTheFileWhole) {
    fixture.globals.memoryWarnings = false;
    fixture.globals.stackCount = 2;
    *fixture.globals.stackText = "A,5,20;B;";
    filter::stackName() = "Mine";
    // Longer than the new content, so writing over the old bytes without truncating would leave a
    // tail of x's.
    write(std::string(1000, 'x'));
    filter::writeDataFile(fixture.globals);
    EXPECT_EQ(content(), "1052:0:0:2:Mine:A,5,20;B;");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "Data"), fs::directory_iterator()), 1);
}

TEST_F(DataFile, AFailedWriteKeepsThePreviousFile) {
    write("1052:0:1:0:Custom:");
    *fixture.globals.stackText = std::string(4096, 'A');
    // A file size limit makes the write fail part-way, as a full disk would.
    struct rlimit previousLimit {};
    getrlimit(RLIMIT_FSIZE, &previousLimit);
    struct rlimit small = previousLimit;
    // Lowers only the soft limit; the hard one stays, which lets the process raise it again
    // afterwards.
    small.rlim_cur = 1024;
    // By default this signal ends the process. Ignored, it turns the write past 1024 bytes into an
    // ordinary error the filter can report.
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    filter::writeDataFile(fixture.globals);
    setrlimit(RLIMIT_FSIZE, &previousLimit);
    signal(SIGXFSZ, SIG_DFL);

    ASSERT_EQ(boxes, std::vector<std::string>{"cannot save to dat file"});
    EXPECT_EQ(content(), "1052:0:1:0:Custom:");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "Data"), fs::directory_iterator()), 1);
}

TEST_F(DataFile, AWriterKilledPartWayLeavesThePreviousFileForTheNextRun) {
    write("1052:0:0:1:Mine:A,5;");
    *fixture.globals.stackText = std::string(1 << 20, 'A');
    // Past the file size limit the kernel kills the writer in the middle of
    // its write, as a kill from outside would.
    auto writeUntilKilled = [this] {
        signal(SIGXFSZ, SIG_DFL);
        // The limit and the _Exit affect just the child process in which EXPECT_EXIT runs this.
        const struct rlimit small = {1024, 1024};
        setrlimit(RLIMIT_FSIZE, &small);
        filter::writeDataFile(fixture.globals);
        // Reached only if the write survives; a normal exit then fails the KilledBySignal check.
        std::_Exit(0);
    };
    EXPECT_EXIT(writeUntilKilled(), ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(content(), "1052:0:0:1:Mine:A,5;");

    filter::readDataFile(fixture.globals);
    EXPECT_EQ(*fixture.globals.stackText, "A,5;");
    EXPECT_EQ(filter::stackName(), "Mine");
    // The half-written temporary file left behind is removed by the next write.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "Data"), fs::directory_iterator()), 2);
    *fixture.globals.stackText = "B;";
    filter::writeDataFile(fixture.globals);
    EXPECT_EQ(content(), "1052:0:0:1:Mine:B;");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "Data"), fs::directory_iterator()), 1);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace kivo::testing
