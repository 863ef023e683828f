#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "kivo/system/FileSearch.h"
#include "kivo/system/HugePages.h"
#include "kivo/system/Library.h"
#include "kivo/system/PhysicalMemory.h"
#include "kivo/ui/MessageBox.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

TEST(FileSearch, MatchesRegularFilesByPatternAndReportsAMissingFolder) {
    char pattern[] = "/tmp/kivo-search-XXXXXX";
    fs::path folder = mkdtemp(pattern);
    for (const char* name : {"a.plug", "b.plug", "c.plugin", "d.txt"}) std::ofstream(folder / name) << "x";
    fs::create_directory(folder / "e.plug");
    auto found = system::findFiles(folder.string(), "*.plug");
    ASSERT_TRUE(found);
    std::sort(found->begin(), found->end());
    EXPECT_EQ(*found, (std::vector<std::string>{"a.plug", "b.plug"}));
    EXPECT_FALSE(system::findFiles((folder / "missing").string(), "*.plug"));
    fs::remove_all(folder);
}

TEST(Library, FolderOfPathAndMissingLibrary) {
    EXPECT_EQ(system::folderOf("/a/b/KivoStack.8bf"), "/a/b");
    EXPECT_EQ(system::loadLibrary("/nonexistent/x.plug"), nullptr);
    EXPECT_FALSE(system::lastLoadError().empty());
}

TEST(PhysicalMemory, ReportsAvailableWithinTotal) {
    system::PhysicalMemory memory = system::physicalMemory();
    EXPECT_GT(memory.total, 0u);
    EXPECT_LE(memory.available, memory.total);
}

// The advice may change how memory is backed, never what it holds: blocks
// smaller than a huge page, unaligned and held blocks keep every byte.
TEST(HugePages, AdviceKeepsTheContents) {
    for (size_t bytes : {size_t(0), size_t(4096), size_t(3) << 20, size_t(9) << 20}) {
        std::vector<uint8_t> block(bytes + 1);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + 1);
        const std::vector<uint8_t> before = block;
        system::adviseHugePages(block.data() + 1, bytes);
        EXPECT_EQ(block, before) << bytes << " bytes";
    }
    system::adviseHugePages(nullptr, size_t(4) << 20);
}

TEST(MessageBox, DefaultAnswerIsTheStylesDefaultButton) {
    EXPECT_EQ(ui::defaultAnswer(ui::kButtonsOk), ui::kAnswerOk);
    EXPECT_EQ(ui::defaultAnswer(ui::kButtonsYesNoCancel | ui::kIconWarning), ui::kAnswerYes);
    EXPECT_EQ(ui::defaultAnswer(ui::kButtonsYesNoCancel | ui::kDefaultButton3), ui::kAnswerCancel);
    EXPECT_EQ(ui::defaultAnswer(ui::kButtonsOk | ui::kDefaultButton2), ui::kAnswerOk);
    EXPECT_TRUE(ui::offersAnswer(ui::kButtonsYesNo, ui::kAnswerNo));
    EXPECT_FALSE(ui::offersAnswer(ui::kButtonsYesNo, ui::kAnswerCancel));
}

}  // namespace
}  // namespace kivo
