#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

// Files the system loader would map and then fault on, or refuse, are
// refused before it sees them, with the reason: cut copies of a real library
// and copies with one field of the ELF header changed.
TEST(Library, RefusesFilesThatAreNotAWholeSharedObjectOfThisMachine) {
    const std::string library = KIVO_REAL_LIBRARY;
    std::ifstream file(library, std::ios::binary);
    const std::vector<char> whole{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_GT(whole.size(), 49000u);
    using Header = ElfW(Ehdr);
    auto setHalf = [](std::vector<char>& bytes, size_t at, uint16_t value) { std::memcpy(&bytes[at], &value, 2); };
    struct Case {
        const char* name;
        size_t length;
        std::function<void(std::vector<char>&)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", 0, {}, "too short"},
        {"cut in the header", 40, {}, "too short"},
        {"cut at 1000 bytes", 1000, {}, "cut short"},
        {"cut at 49000 bytes", 49000, {}, "cut short"},
        {"not ELF", whole.size(), [](auto& bytes) { bytes[1] = 'X'; }, "not an ELF file"},
        {"of the other class", whole.size(),
         [](auto& bytes) { bytes[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64; }, "another class"},
        {"an executable", whole.size(), [&](auto& bytes) { setHalf(bytes, offsetof(Header, e_type), ET_EXEC); },
         "not a shared object"},
        {"for another processor", whole.size(),
         [&](auto& bytes) { setHalf(bytes, offsetof(Header, e_machine), EM_NONE); }, "another processor"},
    };
    char pattern[] = "/tmp/kivo-library-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    for (const Case& c : cases) {
        std::vector<char> bytes(whole.begin(), whole.begin() + c.length);
        if (c.damage) c.damage(bytes);
        const std::string path = (folder / "damaged.so").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
        EXPECT_EQ(system::loadLibrary(path), nullptr) << c.name;
        EXPECT_EQ(system::lastLoadError().rfind(path + ": ", 0), 0u) << system::lastLoadError();
        EXPECT_NE(system::lastLoadError().find(c.reason), std::string::npos)
            << c.name << ": " << system::lastLoadError();
    }
    EXPECT_EQ(system::loadLibrary(folder.string()), nullptr);
    EXPECT_NE(system::lastLoadError().find("not a regular file"), std::string::npos) << system::lastLoadError();
    fs::remove_all(folder);

    system::LibraryHandle loaded = system::loadLibrary(library);
    EXPECT_NE(loaded, nullptr) << system::lastLoadError();
    system::releaseLibrary(loaded);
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
