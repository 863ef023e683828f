// The temporary-file-and-rename rule: an output appears whole or not at all,
// and an existing file survives every failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TestSupport.h"
#include "images/ImageFile.h"
#include "images/ReplaceFile.h"

namespace kivo::filterhost::test {
using namespace kivo::hostkit;
namespace {

const std::vector<uint8_t> kOldContent = {'o', 'l', 'd'};

TEST(ReplaceFile, FailedWriteLeavesNoFileAndNoTemporary) {
    ScratchFolder folder;
    std::string path = folder.path("out.png");
    EXPECT_THROW(replaceFile(path,
                             [](std::FILE* file) {
                                 std::fputs("half", file);
                                 throw ImageError("PNG: Write Error");
                             }),
                 ImageError);
    EXPECT_TRUE(folder.names().empty());
}

TEST(ReplaceFile, FailedWriteLeavesTheExistingFileUntouched) {
    ScratchFolder folder;
    std::string path = folder.path("out.png");
    writeBytes(path, kOldContent);
    try {
        replaceFile(path, [](std::FILE*) { throw ImageError("PNG: Write Error"); });
        FAIL();
    } catch (const ImageError& error) {
        EXPECT_EQ(std::string(error.what()), path + ": PNG: Write Error");
    }
    EXPECT_EQ(readBytes(path), kOldContent);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out.png"});
}

TEST(ReplaceFile, SuccessReplacesAndKeepsThePermissions) {
    ScratchFolder folder;
    std::string path = folder.path("out.png");
    writeBytes(path, kOldContent);
    chmod(path.c_str(), 0640);
    replaceFile(path, [](std::FILE* file) { std::fputs("new", file); });
    EXPECT_EQ(readText(path), "new");
    struct stat info {};
    stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out.png"});
}

TEST(ReplaceFile, NewFileGetsTheUsualPermissions) {
    ScratchFolder folder;
    mode_t mask = umask(022);
    replaceFile(folder.path("new.png"), [](std::FILE* file) { std::fputs("new", file); });
    umask(mask);
    struct stat info {};
    stat(folder.path("new.png").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(ReplaceFile, MissingFolderIsNamed) {
    ScratchFolder folder;
    try {
        replaceFile(folder.path("absent/out.png"), [](std::FILE*) {});
        FAIL();
    } catch (const ImageError& error) {
        EXPECT_NE(std::string(error.what()).find("cannot create a temporary file in"), std::string::npos);
    }
}

TEST(ReplaceFile, AFolderInTheWayIsNotReplaced) {
    ScratchFolder folder;
    std::string path = folder.path("out.png");
    mkdir(path.c_str(), 0755);
    writeBytes(path + "/inside", kOldContent);
    EXPECT_THROW(replaceFile(path, [](std::FILE* file) { std::fputs("new", file); }), ImageError);
    EXPECT_EQ(readBytes(path + "/inside"), kOldContent);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out.png"});
}

TEST(ReplaceFile, RelativePathWithoutFolder) {
    ScratchFolder folder;
    std::string here = std::filesystem::current_path();
    std::filesystem::current_path(folder.root());
    replaceFile("plain.png", [](std::FILE* file) { std::fputs("new", file); });
    std::filesystem::current_path(here);
    EXPECT_EQ(readText(folder.path("plain.png")), "new");
}

}  // namespace
}  // namespace kivo::filterhost::test
