// Replacing a file whole: what a plain rewrite keeps is kept, the process's
// umask is never touched, and leftovers of writers that are gone are removed.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "persistence/SafeWrite.h"

namespace {
// Raised by the replacement below; a test sets it to zero before the calls it watches.
int umaskCalls = 0;
}

// Every umask call of the code under test comes here.
extern "C" mode_t umask(mode_t mask) noexcept {
    // This definition in the test program takes the place of the C library's. The system call does
    // the real work, so a caller still gets the usual effect and result. Tests that set the mask
    // themselves use the system call directly and so are not counted.
    ++umaskCalls;
    return static_cast<mode_t>(syscall(SYS_umask, mask));
}

namespace kivo::testing {
namespace {

namespace fs = std::filesystem;

using filter::writeFileAtomically;

// Gives each test an empty folder of its own, so that names() can be compared with a complete list
// and a temporary file left behind is noticed.
struct SafeWrite : ::testing::Test {
    SafeWrite() {
        // mkdtemp writes the chosen name over the six X, so the pattern must be a writable array
        // and not a literal.
        char pattern[] = "/tmp/kivo-safe-XXXXXX";
        folder = mkdtemp(pattern);
    }
    ~SafeWrite() override { fs::remove_all(folder); }
    std::string path(const std::string& name) const { return (folder / name).string(); }
    static std::string content(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    static mode_t modeOf(const std::string& path) {
        // stat follows links, so for a link this is the mode of its target. The mask drops the
        // file type bits. If stat fails, info stays zeroed and the mode reads as 0.
        struct stat info {};
        stat(path.c_str(), &info);
        return info.st_mode & 07777;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        // The iterator also gives names that begin with a dot, which temporary files have, and in
        // no fixed order, hence the sort.
        for (const auto& entry : fs::directory_iterator(folder)) result.push_back(entry.path().filename());
        std::sort(result.begin(), result.end());
        return result;
    }

    fs::path folder;
};

TEST_F(SafeWrite, KeepsLinksAndPermissionsAndNeverTouchesTheUmask) {
    const mode_t previous = static_cast<mode_t>(syscall(SYS_umask, 027));
    std::ofstream(path("kept.stk")) << "old";
    // chmod ignores the umask. Under 027 a file made anew with 0604 would end as 0600, so finding
    // 0604 later shows that the mode was carried over.
    chmod(path("kept.stk").c_str(), 0604);
    fs::create_symlink("kept.stk", path("link.stk"));
    // Two links deep: chain.stk leads to link.stk and that to kept.stk. Both must still be links
    // after the write.
    fs::create_symlink("link.stk", path("chain.stk"));
    fs::create_symlink("absent.stk", path("dangling.stk"));
    umaskCalls = 0;

    // These are EXPECT and not ASSERT, so the process's umask is put back below even when a write
    // fails.
    EXPECT_TRUE(writeFileAtomically(path("new.stk"), "new"));
    EXPECT_TRUE(writeFileAtomically(path("chain.stk"), "through"));
    EXPECT_TRUE(writeFileAtomically(path("dangling.stk"), "created"));
    EXPECT_EQ(umaskCalls, 0);
    syscall(SYS_umask, previous);

    EXPECT_EQ(modeOf(path("new.stk")), 0640u);  // 0666 less the umask, as any new file
    EXPECT_EQ(content(path("kept.stk")), "through");
    EXPECT_EQ(modeOf(path("kept.stk")), 0604u);
    EXPECT_TRUE(fs::is_symlink(path("link.stk")) && fs::is_symlink(path("chain.stk")));
    EXPECT_EQ(content(path("absent.stk")), "created");
    EXPECT_TRUE(fs::is_symlink(path("dangling.stk")));
    EXPECT_EQ(names(),
              (std::vector<std::string>{"absent.stk", "chain.stk", "dangling.stk", "kept.stk", "link.stk", "new.stk"}));
}

TEST_F(SafeWrite, AnswersFalseAndKeepsWhatIsThereWhenItCannotReplace) {
    fs::create_directory(path("folder.stk"));
    // A link to itself can never be resolved to a file.
    fs::create_symlink("loop.stk", path("loop.stk"));
    EXPECT_FALSE(writeFileAtomically(path("folder.stk"), "x"));
    EXPECT_FALSE(writeFileAtomically(path("loop.stk"), "x"));
    EXPECT_FALSE(writeFileAtomically(path("absent/a.stk"), "x"));
    EXPECT_TRUE(fs::is_directory(path("folder.stk")));
    EXPECT_EQ(names(), (std::vector<std::string>{"folder.stk", "loop.stk"}));
}

TEST_F(SafeWrite, WritesAFifoInPlaceAndNeverReplacesIt) {
    ASSERT_EQ(mkfifo(path("fifo.stk").c_str(), 0600), 0);
    // A FIFO can be opened for writing without waiting only while it has a reader. O_NONBLOCK lets
    // this end open first, before there is a writer.
    const int reader = open(path("fifo.stk").c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_TRUE(writeFileAtomically(path("fifo.stk"), "1:Gaussian Blur;"));
    char received[32] = {};
    // The text has 16 characters. The buffer is zeroed and larger, so what was read is also
    // terminated for the comparison below.
    EXPECT_EQ(read(reader, received, sizeof received), 16);
    EXPECT_STREQ(received, "1:Gaussian Blur;");
    // Closes the only reader, which sets up the refusal that follows.
    close(reader);
    EXPECT_FALSE(writeFileAtomically(path("fifo.stk"), "x"));  // no reader: refused, not waited on
    EXPECT_TRUE(fs::is_fifo(path("fifo.stk")));
    EXPECT_EQ(names(), std::vector<std::string>{"fifo.stk"});
}

TEST_F(SafeWrite, RemovesTheLeftoversOfWritersThatAreGoneOnly) {
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    // Until it is waited for, an ended child still holds its process number and would count as
    // existing.
    waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone), ours = std::to_string(getpid());
    // Each of these differs from the one removable name in a single part: the process number, the
    // file name, the form of the ending or the leading dot.
    const std::vector<std::string> kept = {
        ".a.stk.kivo-tmp-1-Abc123",            // a writer still running
        ".a.stk.kivo-tmp-" + ours + "-Abc123",  // this process's own
        ".b.stk.kivo-tmp-" + dead + "-Abc123",  // another file's
        ".a.stk.kivo-tmp-" + dead + "-long-name",
        "a.stk.kivo-tmp-" + dead + "-Abc123",
    };
    for (const std::string& name : kept) std::ofstream(path(name)) << "x";
    // The one name that fits in every part: leading dot, the file being written, a process that is
    // gone and a six-character ending.
    std::ofstream(path(".a.stk.kivo-tmp-" + dead + "-Abc123")) << "half";

    EXPECT_TRUE(writeFileAtomically(path("a.stk"), "whole"));
    std::vector<std::string> expected = kept;
    expected.push_back("a.stk");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(content(path("a.stk")), "whole");
}

}  // namespace
}  // namespace kivo::testing
