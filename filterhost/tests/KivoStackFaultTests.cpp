// The real filter through filterhost when its files are damaged or its
// writes go wrong: cut libraries, too little memory, writers killed half-way,
// data files behind links, in read-only folders or in the way as folders.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "KivoStackFixture.h"

namespace kivo::filterhost::test {
using namespace kivo::hostkit;
namespace {

void cutCopy(const std::string& from, const std::string& to, size_t length) {
    std::vector<uint8_t> bytes = readBytes(from);
    bytes.resize(length);
    writeBytes(to, bytes);
}

// Lengths an interrupted copy or a full disk leaves, all short of the
// segments the loader maps (where it faulted before).
const size_t kCutLengths[] = {1000, 20000, 49000};

std::vector<std::string> namesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) names.push_back(entry.path().filename());
    return names;
}

// Kills the child once a file whose name starts with prefix appears in folder
// (its temporary file while it writes); false if it ended before that.
bool killWhenWriting(pid_t child, const std::string& folder, const std::string& prefix) {
    // A sanitizer build on a loaded machine may take minutes to reach the write.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!namesStartingWith(folder, prefix).empty()) {
            kill(child, SIGKILL);
            return true;
        }
        if (waitpid(child, nullptr, WNOHANG) == child) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(child, SIGKILL);
    return false;
}

mode_t modeOf(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Runs the filter under a host window on a small image, into out.png by
// default: the empty Stack (the data file read and written as by any run), or
// a repeat of the Stack seeded under that window.
class KivoStackFaultTest : public KivoStackTest {
protected:
    ProcessResult runUnder(const std::string& window, const ProcessOptions& options = {}, std::string out = {}) {
        return runWith({"--host-window", window, "--stack-text", ""}, options, out);
    }
    ProcessResult repeatUnder(const std::string& window, const ProcessOptions& options = {}) {
        return runWith({"--host-window", window}, options, {});
    }

private:
    ProcessResult runWith(std::vector<std::string> arguments, const ProcessOptions& options, std::string out) {
        if (out.empty()) out = folder_.path("out.png");
        arguments.push_back(input("in.png", patternDocument(200, 12, 3, ColourSpace::RGB, false)));
        arguments.push_back(out);
        return run(arguments, options);
    }
};

TEST_F(KivoStackFaultTest, ACutModuleIsIgnoredAndTheOtherModulesStillLoad) {
    if (!hasModule("Smoothing.plug") || !hasModule("Spreader.plug"))
        GTEST_SKIP() << "the modules Smoothing and Spreader are not built";
    const std::string module = kInstallFolder + "/KivoPlgs/Smoothing.plug";
    for (size_t length : kCutLengths) {
        cutCopy(module, plugin() + "/KivoPlgs/Smoothing.plug", length);
        seedStack("41", "Spread White,100;Gaussian Blur,4;");
        ProcessResult result = repeatUnder("41");
        ASSERT_EQ(result.status, 0) << length << " bytes: " << result.err;
        EXPECT_EQ(result.err.find("Failed to Load Plugin"), std::string::npos) << result.err;
        EXPECT_TRUE(readImageFile(folder_.path("out.png")).pixels != readImageFile(folder_.path("in.png")).pixels);
        const std::string saved = readText(dataFile());
        EXPECT_NE(saved.find(":1:Custom:Spread White,"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("Gaussian"), std::string::npos) << saved;
    }
}

TEST_F(KivoStackFaultTest, ACutFilterIsRefusedByRunAndListWithItsName) {
    const std::string in = input("in.png", patternDocument(200, 12, 3, ColourSpace::RGB, false));
    for (size_t length : kCutLengths) {
        cutCopy(kInstallFolder + "/KivoStack.8bf", filter(), length);
        ProcessResult result = run({"--host-window", "1", in, folder_.path("out.png")});
        EXPECT_EQ(result.status, 4) << length << " bytes: " << result.err;
        EXPECT_NE(result.err.find(filter() + ": cannot load the plug-in"), std::string::npos) << result.err;
        EXPECT_FALSE(exists(folder_.path("out.png")));

        ProcessResult listed = runFilterhost({"list", plugin()});
        EXPECT_EQ(listed.status, 4) << length << " bytes: " << listed.err;
        EXPECT_NE(listed.err.find(filter() + ": cannot load"), std::string::npos) << listed.err;
        EXPECT_EQ(listed.out, "");
    }
}

TEST_F(KivoStackFaultTest, ADataFileTooLargeToBuildInMemoryIsNotReplaced) {
    if (!addressSpaceLimitsWork()) GTEST_SKIP() << "no address-space limit under the address sanitizer";
    if (!hasModule("Smoothing.plug")) GTEST_SKIP() << "the module Smoothing is not built";
    const std::string text = "61:0:1:1:" + std::string(300 << 20, 'n') + ":Gaussian Blur,4;";
    writeBytes(dataFile(), std::vector<uint8_t>(text.begin(), text.end()));
    ProcessOptions options;
    options.addressSpaceLimit = 1L << 30;
    ProcessResult result = repeatUnder("61", options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("[Kivo: error] cannot save to dat file"), std::string::npos) << result.err;
    EXPECT_TRUE(readText(dataFile()) == text);
    EXPECT_TRUE(namesStartingWith(plugin() + "/Data", ".").empty());
}

TEST_F(KivoStackFaultTest, AStackThatCannotBeRestoredForLackOfMemoryAnswersOutOfMemory) {
    if (!addressSpaceLimitsWork()) GTEST_SKIP() << "no address-space limit under the address sanitizer";
    if (!hasModule("Spreader.plug")) GTEST_SKIP() << "the module Spreader is not built";
    std::string text = "62:0:1:4000000:Custom:";
    for (int i = 0; i < 4000000; ++i) text += "Spread White,1;";
    writeBytes(dataFile(), std::vector<uint8_t>(text.begin(), text.end()));
    ProcessOptions options;
    options.addressSpaceLimit = 512L << 20;
    ProcessResult result = repeatUnder("62", options);
    EXPECT_EQ(result.status, 6) << result.err;
    EXPECT_NE(result.err.find("-108 out of memory (start)"), std::string::npos) << result.err;
    EXPECT_FALSE(exists(folder_.path("out.png")));
    EXPECT_TRUE(readText(dataFile()) == text);
}

// A writer killed half-way leaves its temporary file; the next write of the
// same file removes it, as its writer is gone.
TEST_F(KivoStackFaultTest, TheNextWriteRemovesWhatAKilledDataFileWriterLeft) {
    if (!hasModule("Smoothing.plug")) GTEST_SKIP() << "the module Smoothing is not built";
    const std::string data = plugin() + "/Data";
    const std::string large = "71:0:1:1:" + std::string(64 << 20, 'n') + ":Gaussian Blur,4;";
    writeBytes(dataFile(), std::vector<uint8_t>(large.begin(), large.end()));
    const std::string in = input("in.png", patternDocument(200, 12, 3, ColourSpace::RGB, false));
    pid_t writer = startFilterhost({"run", "--plugin", filter(), "--host-window", "71", in, folder_.path("out.png")}, {}, folder_);
    ASSERT_TRUE(killWhenWriting(writer, data, ".KivoStack.dat.kivo-tmp-")) << "the data file was written too fast";
    waitFilterhost(writer, folder_);
    ASSERT_EQ(namesStartingWith(data, ".KivoStack.dat.kivo-tmp-" + std::to_string(writer) + "-").size(), 1u);
    EXPECT_TRUE(readText(dataFile()) == large);

    seedStack("72", "");
    ProcessResult result = runUnder("72");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readText(dataFile()), "72:0:1:0:Custom:");
    EXPECT_TRUE(namesStartingWith(data, ".").empty());
}

TEST_F(KivoStackFaultTest, TheNextWriteRemovesWhatAKilledImageWriterLeft) {
    const std::string in = input("in.png", patternDocument(4000, 3000, 3, ColourSpace::RGB, false));
    const std::string out = folder_.path("out.png");
    pid_t writer = startFilterhost({"run", "--plugin", filter(), "--stack-text", "", "--png-level", "9", in, out}, {}, folder_);
    ASSERT_TRUE(killWhenWriting(writer, folder_.root(), ".out.png.kivo-tmp-")) << "the image was written too fast";
    waitFilterhost(writer, folder_);
    EXPECT_EQ(namesStartingWith(folder_.root(), ".out.png.kivo-tmp-" + std::to_string(writer) + "-").size(), 1u);
    EXPECT_FALSE(exists(out));

    ProcessResult result = run({"--stack-text", "", input("small.png", patternDocument(200, 12, 3, ColourSpace::RGB, false)), out});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(exists(out));
    EXPECT_TRUE(namesStartingWith(folder_.root(), ".").empty());
}

// A typed Stack killed before it ends leaves its folder; the next typed
// Stack removes it, as its run is gone.
TEST_F(KivoStackFaultTest, TheNextTypedStackRemovesWhatAKilledRunLeft) {
    // A run killed with its typed Stack out leaves its folder, named after
    // its process; one of a process still running is in use and stays.
    const std::string temporary = folder_.path("tmp");
    fs::create_directory(temporary);
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    const std::string killed = temporary + "/filterhost-stack-" + std::to_string(ended) + "-a1B2c3";
    const std::string live = temporary + "/filterhost-stack-" + std::to_string(getpid()) + "-d4E5f6";
    for (const std::string& left : {killed, live}) {
        fs::create_directory(left);
        writeBytes(left + "/typed.stk", {'1', ':'});
    }
    ProcessOptions options;
    options.environment["TMPDIR"] = temporary;
    const std::string in = input("in.png", patternDocument(200, 12, 3, ColourSpace::RGB, false));
    ProcessResult result = run({"--stack-text", "", in, folder_.path("out.png")}, options);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(live + "/typed.stk"));
    EXPECT_EQ(namesStartingWith(temporary, "").size(), 1u);
}

TEST_F(KivoStackFaultTest, ALinkedDataFileIsWrittenThroughAndKeepsItsPermissions) {
    const std::string saved = folder_.path("saved.dat");
    writeBytes(saved, {'x'});
    chmod(saved.c_str(), 0640);
    fs::create_symlink("../../saved.dat", dataFile());
    ProcessResult result = runUnder("81");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.find("cannot save"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::is_symlink(dataFile()));
    EXPECT_EQ(readText(saved), "81:0:1:0:Custom:");
    EXPECT_EQ(modeOf(saved), 0640u);
    EXPECT_EQ(namesStartingWith(plugin() + "/Data", ".").size() + namesStartingWith(folder_.root(), ".").size(), 0u);
}

TEST_F(KivoStackFaultTest, ADataFileInAFolderThatCannotBeWrittenIsRewrittenInPlace) {
    // The run is another user's when the test runs as root, who may write anywhere.
    const std::string data = plugin() + "/Data", out = folder_.path("out");
    chmod(folder_.root().c_str(), 0755);
    fs::create_directory(out);
    chmod(out.c_str(), 0777);
    seedStack("91", "");
    chmod(dataFile().c_str(), 0666);
    chmod(data.c_str(), 0555);
    struct stat before {};
    stat(dataFile().c_str(), &before);
    ProcessOptions options;
    options.unprivileged = true;
    ProcessResult result = runUnder("92", options, out + "/out.png");
    chmod(data.c_str(), 0755);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.find("cannot save"), std::string::npos) << result.err;
    EXPECT_EQ(readText(dataFile()), "92:0:1:0:Custom:");
    struct stat after {};
    stat(dataFile().c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(KivoStackFaultTest, ADataFileThatIsAFolderCannotBeOpenedOrSaved) {
    fs::create_directory(dataFile());
    ProcessResult result = runUnder("93");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("[Kivo: error] cannot open dat file"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("[Kivo: error] cannot save to dat file"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::is_directory(dataFile()));
}

}  // namespace
}  // namespace kivo::filterhost::test
