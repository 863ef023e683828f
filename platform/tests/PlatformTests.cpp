/*
 * Checks the platform layer on real files, libraries and memory, and the button rules of message
 * boxes. The longest test reads a real library into memory, damages one copy per case with the
 * help of ElfBytes, writes it out and expects loadLibrary to refuse it for the right reason. Tests
 * that write files make their own folder with mkdtemp and remove it at their end, so the tests
 * share no state.
 */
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

// The folder e.plug matches by name yet must be left out, and c.plugin shows that the pattern has
// to match the whole name.
TEST(FileSearch, MatchesRegularFilesByPatternAndReportsAMissingFolder) {
    char pattern[] = "/tmp/kivo-search-XXXXXX";
    fs::path folder = mkdtemp(pattern);
    for (const char* name : {"a.plug", "b.plug", "c.plugin", "d.txt"}) std::ofstream(folder / name) << "x";
    fs::create_directory(folder / "e.plug");
    auto found = system::findFiles(folder.string(), "*.plug");
    ASSERT_TRUE(found);
    // The comparison goes by position, so sorting makes the test independent of the order in which
    // the names are listed.
    std::sort(found->begin(), found->end());
    EXPECT_EQ(*found, (std::vector<std::string>{"a.plug", "b.plug"}));
    EXPECT_FALSE(system::findFiles((folder / "missing").string(), "*.plug"));
    fs::remove_all(folder);
}

TEST(Library, FolderOfPathAndMissingLibrary) {
    EXPECT_EQ(system::folderOf("/a/b/KivoStack.8bf"), "/a/b");
    EXPECT_EQ(system::folderOf("/KivoStack.8bf"), "/");
    EXPECT_EQ(system::folderOf("KivoStack.8bf"), ".");
    std::string why;
    EXPECT_EQ(system::loadLibrary("/nonexistent/x.plug", &why), nullptr);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(system::loadLibrary("/nonexistent/x.plug"), nullptr);  // the reason not asked for
}

// The program headers and dynamic entries of an ELF file's bytes, to damage.
struct ElfBytes {
    // A reference, so what the methods return points into the caller's vector: writing through it
    // damages the copy, and it holds only until the vector reallocates.
    std::vector<char>& bytes;
    // Gives the first program header of the type, or null when there is none.
    ElfW(Phdr)* segment(uint32_t type) const {
        ElfW(Ehdr) header;
        std::memcpy(&header, bytes.data(), sizeof header);
        auto* segments = reinterpret_cast<ElfW(Phdr)*>(bytes.data() + header.e_phoff);
        for (int i = 0; i < header.e_phnum; ++i)
            if (segments[i].p_type == type) return &segments[i];
        return nullptr;
    }
    // The file bytes of a loaded address.
    char* at(uint64_t address) const {
        // Finds the segment holding the address and carries its distance from p_vaddr over to
        // p_offset: with p_vaddr 0x2000 and p_offset 0x1000, address 0x2010 is file byte 0x1010.
        // The limit is p_filesz, so memory that has no bytes in the file gives null.
        ElfW(Ehdr) header;
        std::memcpy(&header, bytes.data(), sizeof header);
        auto* segments = reinterpret_cast<ElfW(Phdr)*>(bytes.data() + header.e_phoff);
        for (int i = 0; i < header.e_phnum; ++i)
            if (segments[i].p_type == PT_LOAD && address >= segments[i].p_vaddr &&
                address < segments[i].p_vaddr + segments[i].p_filesz)
                return bytes.data() + segments[i].p_offset + (address - segments[i].p_vaddr);
        return nullptr;
    }
    // Walks the table up to DT_NULL, so it needs a PT_DYNAMIC segment and an intact end mark; the
    // cases call it before they damage anything.
    ElfW(Dyn)* entry(int64_t tag) const {
        for (auto* dyn = reinterpret_cast<ElfW(Dyn)*>(bytes.data() + segment(PT_DYNAMIC)->p_offset); dyn->d_tag != DT_NULL;
             ++dyn)
            if (dyn->d_tag == tag) return dyn;
        return nullptr;
    }
};

// Files the system loader would map and then fault on, or refuse, are
// refused before it sees them, with the reason: cut copies of a real library,
// copies with one field of the ELF header changed, and copies whose dynamic
// section or what it points at is damaged.
TEST(Library, RefusesFilesThatAreNotAWholeSharedObjectOfThisMachine) {
    const std::string library = KIVO_REAL_LIBRARY;
    std::ifstream file(library, std::ios::binary);
    const std::vector<char> whole{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The longest cut keeps 49000 bytes; a smaller library would leave nothing to cut and let the
    // copy below run past the end of the vector.
    ASSERT_GT(whole.size(), 49000u);
    using Header = ElfW(Ehdr);
    auto setHalf = [](std::vector<char>& bytes, size_t at, uint16_t value) { std::memcpy(&bytes[at], &value, 2); };
    // The first length bytes are kept, damage then changes them if it is set, and reason is a part
    // of the message expected.
    struct Case {
        const char* name;
        size_t length;
        std::function<void(std::vector<char>&)> damage;
        const char* reason;
    };
    // In the overflow case the offset is 2^64 - 256 = 18446744073709551360, so adding a size of
    // 256 or more wraps round to a small number that would seem to lie within the file.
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
        {"a segment whose offset overflows", whole.size(),
         [](auto& bytes) { ElfBytes{bytes}.segment(PT_LOAD)->p_offset = ~uint64_t(0) - 255; },
         "begins at byte 18446744073709551360"},
        {"a dynamic section of garbage", whole.size(),
         [](auto& bytes) {
             // Bytes of 0xff give each entry the tag -1, so no DT_NULL is left to end the table.
             const ElfW(Phdr)* dynamic = ElfBytes{bytes}.segment(PT_DYNAMIC);
             std::memset(&bytes[dynamic->p_offset], 0xff, dynamic->p_filesz);
         },
         "its dynamic section"},
        {"the dynamic section outside its segments", whole.size(),
         [](auto& bytes) { ElfBytes{bytes}.segment(PT_DYNAMIC)->p_vaddr += 1ull << 40; }, "lies outside the loaded part"},
        {"the string table moved away", whole.size(),
         [](auto& bytes) { ElfBytes{bytes}.entry(DT_STRTAB)->d_un.d_ptr += 1ull << 40; }, "(string table)"},
        {"the name of a needed library past the strings", whole.size(),
         [](auto& bytes) { ElfBytes{bytes}.entry(DT_NEEDED)->d_un.d_val = 1u << 30; }, "(name of a library it needs)"},
        {"a relocation placed outside", whole.size(),
         [](auto& bytes) {
             // DT_RELA holds a loaded address, which at() must turn into a place in the file
             // before the first relocation can be changed.
             const ElfBytes elf{bytes};
             reinterpret_cast<ElfW(Rela)*>(elf.at(elf.entry(DT_RELA)->d_un.d_ptr))->r_offset = 1ull << 40;
         },
         "(place of a relocation)"},
        {"a relocation's symbol past the symbols", whole.size(),
         [](auto& bytes) {
             // ELF64_R_INFO keeps the symbol's index in the upper 32 bits and the type in the
             // lower, so the index becomes 2^30.
             const ElfBytes elf{bytes};
             reinterpret_cast<ElfW(Rela)*>(elf.at(elf.entry(DT_JMPREL)->d_un.d_ptr))->r_info = ELF64_R_INFO(1u << 30, 7);
         },
         "(symbol of a relocation)"},
        {"hash buckets past the table", whole.size(),
         [](auto& bytes) {
             // The first word of a GNU hash table is its number of buckets; 2^30 of them at four
             // bytes each would need 4 GiB.
             const ElfBytes elf{bytes};
             reinterpret_cast<uint32_t*>(elf.at(elf.entry(DT_GNU_HASH)->d_un.d_ptr))[0] = 1u << 30;
         },
         "(hash table)"},
    };
    char pattern[] = "/tmp/kivo-library-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    for (const Case& c : cases) {
        std::vector<char> bytes(whole.begin(), whole.begin() + c.length);
        if (c.damage) c.damage(bytes);
        const std::string path = (folder / "damaged.so").string();
        // The unnamed stream closes at the end of this statement, so the whole file is written
        // before loadLibrary opens it. Each case reuses the same name, and truncating drops the
        // bytes of the one before.
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
        std::string why;
        EXPECT_EQ(system::loadLibrary(path, &why), nullptr) << c.name;
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with the path.
        EXPECT_EQ(why.rfind(path + ": ", 0), 0u) << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
    std::string why;
    EXPECT_EQ(system::loadLibrary(folder.string(), &why), nullptr);
    EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
    fs::remove_all(folder);

    // The undamaged library has to load, or the refusals above could come from a check that
    // refuses everything.
    system::LibraryHandle loaded = system::loadLibrary(library, &why);
    EXPECT_NE(loaded, nullptr) << why;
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
    // The extra byte lets the advice begin one byte into the block, so the address handed over is
    // off the block's own alignment even for the larger sizes.
    for (size_t bytes : {size_t(0), size_t(4096), size_t(3) << 20, size_t(9) << 20}) {
        std::vector<uint8_t> block(bytes + 1);
        // The values repeat only after 256 bytes, so a page that came back zeroed would differ
        // from the copy.
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + 1);
        const std::vector<uint8_t> before = block;
        system::adviseHugePages(block.data() + 1, bytes);
        EXPECT_EQ(block, before) << bytes << " bytes";
    }
    // A null block with a length that is not zero must be accepted; returning at all is the test.
    system::adviseHugePages(nullptr, size_t(4) << 20);
}

// The default button counts by position: the third of Yes, No and Cancel is Cancel. A box with OK
// alone has no second button, so its default stays OK, and an icon in the style changes nothing.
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
