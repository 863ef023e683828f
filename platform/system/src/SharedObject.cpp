#include "SharedObject.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace kivo::system {

namespace {

constexpr unsigned char kNativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

// The ELF header of the object this code was loaded from: its class, byte
// order and processor are this machine's.
const ElfW(Ehdr)* ownHeader() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&ownHeader), &info) || !info.dli_fbase) return nullptr;
    auto* header = static_cast<const ElfW(Ehdr)*>(info.dli_fbase);
    return std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 ? header : nullptr;
}

bool readAt(int descriptor, void* to, size_t bytes, off_t offset) {
    auto* out = static_cast<char*>(to);
    while (bytes > 0) {
        ssize_t n = pread(descriptor, out, bytes, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        bytes -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

std::string headerProblem(const ElfW(Ehdr)& header) {
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return "not an ELF file";
    const ElfW(Ehdr)* own = ownHeader();
    if (header.e_ident[EI_CLASS] != kNativeClass)
        return "an ELF file of another class (32 or 64 bits) than this machine's";
    if (own && header.e_ident[EI_DATA] != own->e_ident[EI_DATA]) return "an ELF file of another byte order";
    if (header.e_type != ET_DYN) return "an ELF file, but not a shared object";
    if (own && header.e_machine != own->e_machine) return "a shared object for another processor";
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0)
        return "a shared object without program headers";
    return {};
}

}  // namespace

std::string sharedObjectProblem(const std::string& path) {
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::strerror(errno);
    struct Closer {
        int descriptor;
        ~Closer() { close(descriptor); }
    } closer{descriptor};

    struct stat info {};
    if (fstat(descriptor, &info) != 0) return std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    const auto size = static_cast<uint64_t>(info.st_size);

    ElfW(Ehdr) header{};
    if (size < sizeof header || !readAt(descriptor, &header, sizeof header, 0)) return "too short for an ELF header";
    if (std::string problem = headerProblem(header); !problem.empty()) return problem;

    const uint64_t tableBytes = uint64_t(header.e_phnum) * sizeof(ElfW(Phdr));
    if (header.e_phoff > size || tableBytes > size - header.e_phoff) return "cut short inside its program headers";
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!readAt(descriptor, segments.data(), tableBytes, static_cast<off_t>(header.e_phoff)))
        return "its program headers cannot be read";
    for (const ElfW(Phdr)& segment : segments)
        if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)
            return "cut short: " + std::to_string(size) + " bytes, but a segment ends at byte " +
                   std::to_string(uint64_t(segment.p_offset) + segment.p_filesz);
    return {};
}

}  // namespace kivo::system
