// The temporary-file-and-rename rule: an output appears whole or not at all,
// and an existing file survives every failure. Outputs that are not regular
// files are never replaced: links are written through, devices and FIFOs in
// place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "TestSupport.h"
#include "images/ImageFile.h"
#include "desktop/Pictures.h"
#include "images/ReplaceFile.h"

namespace kivo::filterhost::test {
using namespace kivo::hostkit;
namespace {

// Runs replaceFile, and for targets that are not regular files writePicture too, against real
// files in a scratch folder. The tests of replaceFile pass it a callback that fills the stream it
// is given or throws, then look at what is on disk. Comparing the folder's whole listing catches a
// leftover temporary, which would appear as an extra name. The parameterised suite sends one
// scenario through both writers, wrapped so that each takes a path and returns a message, empty on
// success.
const std::vector<uint8_t> kOldContent = {'o', 'l', 'd'};

TEST(ReplaceFile, FailedWriteLeavesNoFileAndNoTemporary) {
    ScratchFolder folder;
    std::string path = folder.path("out.png");
    EXPECT_THROW(replaceFile(path,
                             [](std::FILE* file) {
                                 // Output has already begun when the callback throws, so the
                                 // half-written content has to be discarded along with its file.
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
        // replaceFile puts the path in front of the callback's own text, so a callback's error
        // should not name the path itself.
        EXPECT_EQ(std::string(error.what()), path + ": PNG: Write Error");
    }
    EXPECT_EQ(readBytes(path), kOldContent);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out.png"});
}

TEST(ReplaceFile, SuccessReplacesAndKeepsThePermissions) {
    ScratchFolder folder;
    std::string path = folder.path("out.png");
    writeBytes(path, kOldContent);
    // 0640 is neither the 0600 of a typical private temporary nor the 0644 a new file gets under
    // umask 022, so a match points to the mode having been taken from the old file.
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
    // The umask belongs to the whole process, so it is pinned for this one call and then put back.
    // With 022 a new file gets 0666 less 022, which is 0644.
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
    // A bare name has no folder part, so the temporary has to go in the current folder. The
    // working directory is process-wide and is restored before the check.
    std::filesystem::current_path(folder.root());
    replaceFile("plain.png", [](std::FILE* file) { std::fputs("new", file); });
    std::filesystem::current_path(here);
    EXPECT_EQ(readText(folder.path("plain.png")), "new");
}

// A FIFO's reader, there before the writer comes: what a short write left in
// the FIFO is read once the writer is gone.
class FifoReader {
public:
    // Without O_NONBLOCK this open would wait for a writer, which only comes later on the same
    // thread, and the test would hang.
    explicit FifoReader(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK)) {}
    ~FifoReader() { close(fd_); }
    std::string received() const {
        std::string text;
        char buffer[256];
        // Read returns 0 once the writer has closed its end and the FIFO is drained, so call this
        // after the write has returned.
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
        return text;
    }

private:
    int fd_;
};

// Every writer of files: an image, and a window's picture.
struct Writer {
    const char* name;
    // Writes "new" to path; the failure's message, or "" on success.
    std::function<std::string(const std::string&)> write;
};

const Writer kWriters[] = {
    {"image",
     [](const std::string& path) {
         try {
             replaceFile(path, [](std::FILE* file) { std::fputs("new", file); });
             return std::string();
         } catch (const ImageError& error) {
             return std::string(error.what());
         }
     }},
    {"picture",
     [](const std::string& path) {
         const bool written = writePicture(path, [](const std::string& to) {
             std::FILE* file = std::fopen(to.c_str(), "wb");
             // The three bytes normally sit in the stream's buffer until fclose, so a device that
             // refuses them makes fclose fail rather than fputs.
             return file && std::fputs("new", file) >= 0 && std::fclose(file) == 0;
         });
         // writePicture reports only success or failure, so the shared test can tell an empty
         // message from a non-empty one but not compare wording.
         return std::string(written ? "" : "not written");
     }},
};

class NotARegularFile : public ::testing::TestWithParam<Writer> {};

TEST_P(NotARegularFile, LinksAreWrittenThroughAndDevicesAndFifosInPlace) {
    const Writer& writer = GetParam();
    ScratchFolder folder;
    writeBytes(folder.path("target.png"), kOldContent);
    // A relative link target is resolved from the link's own folder, so these stay inside the
    // scratch folder. chain.png leads through link.png to target.png.
    std::filesystem::create_symlink("target.png", folder.path("link.png"));
    std::filesystem::create_symlink("link.png", folder.path("chain.png"));
    std::filesystem::create_symlink("absent.png", folder.path("dangling.png"));
    EXPECT_EQ(writer.write(folder.path("chain.png")), "");
    EXPECT_EQ(writer.write(folder.path("dangling.png")), "");
    EXPECT_EQ(readText(folder.path("target.png")), "new");
    EXPECT_EQ(readText(folder.path("absent.png")), "new");
    // is_symlink looks at the link itself. A rename onto the link's path would have left a regular
    // file there.
    for (const char* link : {"link.png", "chain.png", "dangling.png"})
        EXPECT_TRUE(std::filesystem::is_symlink(folder.path(link))) << link;

    const std::string fifo = folder.path("fifo.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        // The inner scope closes the only reading end before the next write, which therefore meets
        // a FIFO without a reader.
        FifoReader reader(fifo);
        EXPECT_EQ(writer.write(fifo), "");
        EXPECT_EQ(reader.received(), "new");
    }
    // No reader: refused at once, not waited on.
    EXPECT_NE(writer.write(fifo), "");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));

    // Character devices need root to be made: the null device takes the
    // content, the full device refuses it, and both stay devices.
    std::vector<std::string> names = {"absent.png", "chain.png", "dangling.png", "fifo.png", "link.png", "target.png"};
    if (geteuid() == 0) {
        names.insert(names.end(), {"full.png", "null.png"});
        const std::string null = folder.path("null.png"), full = folder.path("full.png");
        ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
        EXPECT_EQ(writer.write(null), "");
        EXPECT_NE(writer.write(full), "");
        EXPECT_TRUE(std::filesystem::is_character_file(null));
        EXPECT_TRUE(std::filesystem::is_character_file(full));
    }
    // The device names were appended at the end, so the list is sorted again to match the order of
    // the listing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(folder.names(), names);
}

// The writer's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryWriter, NotARegularFile, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceFile, RefusalsSayWhy) {
    ScratchFolder folder;
    const std::string fifo = folder.path("fifo.png"), loop = folder.path("loop.png");
    mkfifo(fifo.c_str(), 0600);
    // The link points to itself, so following it never reaches a file.
    std::filesystem::create_symlink("loop.png", loop);
    mkdir(folder.path("folder.png").c_str(), 0755);
    // Index 0 is the image writer, whose message is the exception's full text; reordering kWriters
    // would break these three checks.
    EXPECT_EQ(kWriters[0].write(fifo), fifo + ": is a FIFO that no process reads");
    EXPECT_EQ(kWriters[0].write(loop), loop + ": is a loop of symbolic links");
    EXPECT_EQ(kWriters[0].write(folder.path("folder.png")), folder.path("folder.png") + ": is a folder");
}

}  // namespace
}  // namespace kivo::filterhost::test
