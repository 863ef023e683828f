// Helpers shared by the host program's tests: a scratch folder, files as
// bytes, documents with a recognisable pattern, and running filterhost as a
// child process.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document/Document.h"

namespace kivo::filterhost::test {
using namespace kivo::hostkit;

// Paths handed in by the build.
inline const std::string kFilterhost = KIVO_FILTERHOST;
inline const std::string kTestFilter = KIVO_TEST_FILTER;
inline const std::string kTestData = KIVO_TEST_DATA;

// A fresh folder, removed with everything in it at the end of the test.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string path(const std::string& name) const { return root_ + "/" + name; }
    const std::string& root() const { return root_; }
    // The names in the folder, sorted.
    std::vector<std::string> names() const;

private:
    std::string root_;
};

std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::string readText(const std::string& path);
bool exists(const std::string& path);

// A document whose every sample differs from its neighbours': sample
// (r, c, p) = (r * 31 + c * 7 + p * 50 + seed) mod 256.
Document patternDocument(int32_t width, int32_t height, int32_t planes, ColourSpace space, bool transparency,
                         int seed = 0);

struct ProcessResult {
    int status = -1;       // exit status, or -1 when ended by a signal
    int signal = 0;        // the signal that ended it, if any
    std::string out, err;  // what it wrote on standard output and error
};

struct ProcessOptions {
    std::map<std::string, std::string> environment;  // added to the test's own
    std::optional<long> fileSizeLimit;               // RLIMIT_FSIZE in bytes, SIGXFSZ ignored
    std::optional<long> addressSpaceLimit;           // RLIMIT_AS in bytes
    bool unprivileged = false;                       // run as user and group "nobody" when the test runs as root
    std::optional<std::string> workingFolder;        // where it runs (default: the test's own)
};

// The user id of "nobody", which unprivileged runs take.
inline constexpr uid_t kNobody = 65534;

// Whether an address-space limit can be set for filterhost: not under the
// address sanitizer, whose shadow memory needs far more than any such limit.
bool addressSpaceLimitsWork();

// Runs filterhost with the arguments and waits for it.
ProcessResult runFilterhost(const std::vector<std::string>& arguments, const ProcessOptions& options = {});

// Starts filterhost without waiting; its output goes to files in folder.
pid_t startFilterhost(const std::vector<std::string>& arguments, const ProcessOptions& options,
                      const ScratchFolder& folder);
ProcessResult waitFilterhost(pid_t child, const ScratchFolder& folder);

}  // namespace kivo::filterhost::test
