/*
 * Launches filterhost in a forked child and collects how it ended, beside small helpers for files
 * and test documents. The child sends its output to two files in a caller's folder before execv
 * replaces it; waitFilterhost reaps it, then reads and removes those files. Both halves therefore
 * need the same folder, and one folder serves one running child at a time.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kivo::filterhost::test {
using namespace kivo::hostkit;

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "filterhost-test-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so pattern holds the real folder name
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
    root_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // With an error_code, a failed removal is reported there instead of thrown out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::vector<std::string> ScratchFolder::names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> readBytes(const std::string& path) {
    // Opening at the end lets tellg give the size; a file that cannot be opened reads as empty.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(file.tellg()));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(file.gcount()));
    return bytes;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string readText(const std::string& path) {
    std::vector<uint8_t> bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

Document patternDocument(int32_t width, int32_t height, int32_t planes, ColourSpace space, bool transparency,
                         int seed) {
    Document document = makeDocument(width, height, planes, space, transparency);
    // For example, with seed 0, row 8, column 2, plane 0 gives 248 + 14 = 262, stored as 6.
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c)
            for (int32_t p = 0; p < planes; ++p)
                document.row(r)[c * planes + p] = static_cast<uint8_t>((r * 31 + c * 7 + p * 50 + seed) % 256);
    return document;
}

namespace {

// Runs in the forked child and never returns: any failure here ends in _exit(127), which skips the
// exit handlers and stream buffers copied from the test process.
void execFilterhost(const std::vector<std::string>& arguments, const ProcessOptions& options, const std::string& out,
                    const std::string& err) {
    // Opened before the limits, the change of user and chdir, so relative paths still mean the
    // test's folder and the descriptors stay writable as "nobody".
    int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int nothing = open("/dev/null", O_RDONLY);
    if (outFile < 0 || errFile < 0 || nothing < 0) _exit(127);
    dup2(nothing, 0);
    dup2(outFile, 1);
    dup2(errFile, 2);
    for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
    if (options.fileSizeLimit) {
        rlimit limit{static_cast<rlim_t>(*options.fileSizeLimit), static_cast<rlim_t>(*options.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
        // An ignored signal stays ignored across execv, so writing past the limit fails with an
        // error instead of killing filterhost.
        signal(SIGXFSZ, SIG_IGN);
    }
    if (options.addressSpaceLimit) {
        rlimit limit{static_cast<rlim_t>(*options.addressSpaceLimit), static_cast<rlim_t>(*options.addressSpaceLimit)};
        setrlimit(RLIMIT_AS, &limit);
    }
    // Groups go first and the user last, because after setuid the process may no longer change its
    // groups.
    if (options.unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
        _exit(127);
    if (options.workingFolder && chdir(options.workingFolder->c_str()) != 0) _exit(127);
    signal(SIGINT, SIG_DFL);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kFilterhost.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(kFilterhost.c_str(), argv.data());
    _exit(127);
}

}  // namespace

bool addressSpaceLimitsWork() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

pid_t startFilterhost(const std::vector<std::string>& arguments, const ProcessOptions& options,
                      const ScratchFolder& folder) {
    std::string out = folder.path("stdout.txt"), err = folder.path("stderr.txt");
    pid_t child = fork();
    // Only the child sees 0; a failed fork passes -1 on to waitFilterhost.
    if (child == 0) execFilterhost(arguments, options, out, err);
    return child;
}

ProcessResult waitFilterhost(pid_t child, const ScratchFolder& folder) {
    ProcessResult result;
    int status = 0;
    // Without a child to reap, the result keeps status -1 and signal 0, unlike a death by signal,
    // which sets signal.
    if (child <= 0 || waitpid(child, &status, 0) != child) return result;
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.out = readText(folder.path("stdout.txt"));
    result.err = readText(folder.path("stderr.txt"));
    std::filesystem::remove(folder.path("stdout.txt"));
    std::filesystem::remove(folder.path("stderr.txt"));
    return result;
}

ProcessResult runFilterhost(const std::vector<std::string>& arguments, const ProcessOptions& options) {
    ScratchFolder outputs;
    return waitFilterhost(startFilterhost(arguments, options, outputs), outputs);
}

}  // namespace kivo::filterhost::test
