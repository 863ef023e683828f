#include "kivo/system/SharedObject.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace kivo::system {

namespace {

constexpr uint64_t kLargestObject = uint64_t(1) << 30;

constexpr unsigned char kNativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

// The ELF header of the object this code was loaded from: its class, byte
// order and processor are this machine's.
const ElfW(Ehdr)* ownHeader() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&ownHeader), &info) || !info.dli_fbase) return nullptr;
    auto* header = static_cast<const ElfW(Ehdr)*>(info.dli_fbase);
    return std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 ? header : nullptr;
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

// The file's bytes, every read bounded: in memory, or read from an open file
// a chunk at a time as the checks reach them, so that the bulk of a module
// (its code, data and debugging sections) is never read. A file that comes
// out shorter than its size said, or cannot be read, fails every read from
// then on and says why in failure().
class FileBytes {
public:
    FileBytes(const unsigned char* bytes, size_t size) : memory_(bytes), size_(size) {}
    FileBytes(int descriptor, uint64_t size) : descriptor_(descriptor), size_(size) {}
    uint64_t size() const { return size_; }
    bool holds(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
    // Copies [offset, offset + length) to out; false when it is not all in the file.
    bool copy(uint64_t offset, uint64_t length, void* out) const {
        if (!holds(offset, length)) return false;
        auto* target = static_cast<unsigned char*>(out);
        while (length > 0) {
            const unsigned char* chunk = chunkAt(offset / kChunk);
            if (!chunk) return false;
            const uint64_t within = offset % kChunk, part = std::min(length, kChunk - within);
            std::memcpy(target, chunk + within, part);
            target += part;
            offset += part;
            length -= part;
        }
        return true;
    }
    template <class T>
    bool read(uint64_t offset, T& out) const {
        return copy(offset, sizeof(T), &out);
    }
    // The length of [offset, offset + length) up to and with its last NUL: 0
    // when it holds none or is not all in the file.
    uint64_t lengthToLastZero(uint64_t offset, uint64_t length) const {
        if (!holds(offset, length)) return 0;
        for (uint64_t end = offset + length; end > offset;) {
            const uint64_t start = std::max(offset, (end - 1) / kChunk * kChunk);
            const unsigned char* chunk = chunkAt(start / kChunk);
            if (!chunk) return 0;
            if (const void* zero = memrchr(chunk + start % kChunk, 0, end - start))
                return start + (static_cast<const unsigned char*>(zero) - (chunk + start % kChunk)) + 1 - offset;
            end = start;
        }
        return 0;
    }
    const std::string& failure() const { return failure_; }

private:
    static constexpr uint64_t kChunk = 16384;

    const unsigned char* chunkAt(uint64_t index) const {
        if (memory_) return memory_ + index * kChunk;
        if (!failure_.empty()) return nullptr;
        if (auto found = chunks_.find(index); found != chunks_.end()) return found->second.data();
        const uint64_t start = index * kChunk, length = std::min(kChunk, size_ - start);
        std::vector<unsigned char> chunk(length);
        for (uint64_t done = 0; done < length;) {
            const ssize_t n = pread(descriptor_, chunk.data() + done, length - done, static_cast<off_t>(start + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failure_ = n < 0 ? std::strerror(errno)
                                 : "cut short while it was read: " + std::to_string(start + done) +
                                       " bytes, where it had " + std::to_string(size_);
                return nullptr;
            }
            done += static_cast<uint64_t>(n);
        }
        return chunks_.emplace(index, std::move(chunk)).first->second.data();
    }

    const unsigned char* memory_ = nullptr;
    int descriptor_ = -1;
    uint64_t size_;
    mutable std::map<uint64_t, std::vector<unsigned char>> chunks_;
    mutable std::string failure_;
};

bool within(uint64_t start, uint64_t extent, uint64_t address, uint64_t length) {
    return address >= start && address - start <= extent && length <= extent - (address - start);
}

// The object as the loader maps it: its load segments, addressed from 0.
class LoadedImage {
public:
    LoadedImage(const FileBytes& file, std::vector<ElfW(Phdr)> loads) : file_(file), loads_(std::move(loads)) {}

    // Whether [address, address + length) lies in the memory of one load
    // segment (executable only: in one that holds code).
    bool mapped(uint64_t address, uint64_t length, bool executable = false) const {
        for (const ElfW(Phdr)& load : loads_)
            if (within(load.p_vaddr, load.p_memsz, address, length) && (!executable || (load.p_flags & PF_X)))
                return true;
        return false;
    }
    // The file offset of [address, address + length) when it lies in the
    // part of one load segment that the file fills.
    std::optional<uint64_t> fileOffset(uint64_t address, uint64_t length) const {
        for (const ElfW(Phdr)& load : loads_)
            if (within(load.p_vaddr, load.p_filesz, address, length)) return load.p_offset + (address - load.p_vaddr);
        return std::nullopt;
    }
    template <class T>
    bool read(uint64_t address, T& out) const {
        const std::optional<uint64_t> offset = fileOffset(address, sizeof(T));
        return offset && file_.read(*offset, out);
    }
    uint64_t fileSize() const { return file_.size(); }
    // The length of [address, address + length) up to and with its last NUL:
    // 0 when it holds none or is not all in the file.
    uint64_t lengthToLastZero(uint64_t address, uint64_t length) const {
        const std::optional<uint64_t> offset = fileOffset(address, length);
        return offset ? file_.lengthToLastZero(*offset, length) : 0;
    }

private:
    const FileBytes& file_;
    std::vector<ElfW(Phdr)> loads_;
};

using Tag = decltype(ElfW(Dyn)::d_tag);

// The dynamic section's entries and what they point at.
class DynamicCheck {
public:
    explicit DynamicCheck(const LoadedImage& image) : image_(image) {}

    std::string problem(const ElfW(Phdr)& dynamic) {
        for (uint64_t address = dynamic.p_vaddr;; address += sizeof(ElfW(Dyn))) {
            ElfW(Dyn) entry{};
            if (!image_.read(address, entry)) return "its dynamic section has no end inside its segment";
            if (entry.d_tag == DT_NULL) break;
            if (entry.d_tag == DT_NEEDED || entry.d_tag == DT_SONAME || entry.d_tag == DT_RPATH ||
                entry.d_tag == DT_RUNPATH)
                names_.push_back(entry.d_un.d_val);
            else
                values_[entry.d_tag] = entry.d_un.d_val;
        }
        for (auto check : {&DynamicCheck::tableProblem, &DynamicCheck::stringProblem, &DynamicCheck::relocationProblem,
                           &DynamicCheck::hashProblem, &DynamicCheck::versionProblem})
            if (std::string found = (this->*check)(); !found.empty()) return found;
        return {};
    }

private:
    bool has(Tag tag) const { return values_.count(tag) != 0; }
    uint64_t value(Tag tag) const {
        auto found = values_.find(tag);
        return found == values_.end() ? 0 : found->second;
    }
    static std::string outside(const char* what) { return "its dynamic section points outside its segments (" + std::string(what) + ")"; }

    // The tables lie inside the segments; those the loader reads, inside the file.
    std::string tableProblem() {
        if (!has(DT_STRTAB) || !has(DT_SYMTAB)) return "its dynamic section has no string or symbol table";
        if (has(DT_SYMENT) && value(DT_SYMENT) != sizeof(ElfW(Sym))) return "its symbols are not of this machine's size";
        // This machine's loader takes relocations with addends only, of their own size.
        if (has(DT_REL) || has(DT_RELSZ) || (has(DT_PLTREL) && value(DT_PLTREL) != DT_RELA) ||
            (has(DT_RELA) && value(DT_RELAENT) != sizeof(ElfW(Rela))) ||
            (has(DT_RELR) && value(DT_RELRENT) != sizeof(ElfW(Relr))))
            return "its relocations are of a kind this machine's loader does not take";
        struct Range {
            Tag start, size;
            const char* what;
            bool read;  // read by the loader, so in the file
        };
        const Range ranges[] = {{DT_STRTAB, DT_STRSZ, "string table", true},
                                {DT_RELA, DT_RELASZ, "relocations", true},
                                {DT_JMPREL, DT_PLTRELSZ, "relocations of calls", true},
                                {DT_RELR, DT_RELRSZ, "relative relocations", true},
                                {DT_INIT_ARRAY, DT_INIT_ARRAYSZ, "initializers", false},
                                {DT_FINI_ARRAY, DT_FINI_ARRAYSZ, "finalizers", false},
                                {DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ, "pre-initializers", false}};
        for (const Range& range : ranges) {
            if (!has(range.start)) continue;
            const uint64_t start = value(range.start), size = value(range.size);
            if (range.read ? !image_.fileOffset(start, size) : !image_.mapped(start, size)) return outside(range.what);
        }
        const std::pair<Tag, const char*> addresses[] = {
            {DT_SYMTAB, "symbol table"}, {DT_HASH, "hash table"}, {DT_GNU_HASH, "hash table"},
            {DT_PLTGOT, "global offset table"}, {DT_VERSYM, "symbol versions"}, {DT_VERNEED, "needed versions"},
            {DT_VERDEF, "defined versions"}};
        for (const auto& [tag, what] : addresses)
            if (has(tag) && !image_.mapped(value(tag), 1)) return outside(what);
        for (Tag code : {DT_INIT, DT_FINI})
            if (has(code) && !image_.mapped(value(code), 1, true)) return outside("initializer or finalizer");
        return {};
    }

    // Whether a whole string, its NUL included, begins at offset of the string table.
    bool holdsString(uint64_t offset) const { return offset < stringsEnd_; }

    std::string stringProblem() {
        // Past the table's last NUL no string ends: found once, every name is checked at once.
        stringsEnd_ = image_.lengthToLastZero(value(DT_STRTAB), value(DT_STRSZ));
        for (uint64_t name : names_)
            if (!holdsString(name))
                return outside("name of a library it needs");
        return {};
    }

    // A symbol the loader looks up: its record, name and version inside.
    bool soundSymbol(uint64_t index) {
        if (index == 0) return true;
        if (index > kMaxSymbols) return false;
        ElfW(Sym) symbol{};
        if (!image_.read(value(DT_SYMTAB) + index * sizeof symbol, symbol)) return false;
        if (has(DT_VERSYM) && !image_.mapped(value(DT_VERSYM) + index * sizeof(ElfW(Half)), sizeof(ElfW(Half))))
            return false;
        return holdsString(symbol.st_name);
    }

    std::string relocationProblem() {
        for (Tag table : {DT_RELA, DT_JMPREL}) {
            const Tag size = table == DT_RELA ? DT_RELASZ : DT_PLTRELSZ;
            for (uint64_t at = 0; has(table) && at + sizeof(ElfW(Rela)) <= value(size); at += sizeof(ElfW(Rela))) {
                ElfW(Rela) relocation{};
                image_.read(value(table) + at, relocation);
                if (ELF64_R_TYPE(relocation.r_info) == 0) continue;
                if (!image_.mapped(relocation.r_offset, sizeof(ElfW(Addr)))) return outside("place of a relocation");
                if (!soundSymbol(ELF64_R_SYM(relocation.r_info))) return outside("symbol of a relocation");
            }
        }
        uint64_t base = 0;
        for (uint64_t at = 0; has(DT_RELR) && at + sizeof(ElfW(Relr)) <= value(DT_RELRSZ); at += sizeof(ElfW(Relr))) {
            ElfW(Relr) entry = 0;
            image_.read(value(DT_RELR) + at, entry);
            if ((entry & 1) == 0) {
                if (!image_.mapped(entry, sizeof(ElfW(Addr)))) return outside("place of a relocation");
                base = entry + sizeof(ElfW(Addr));
                continue;
            }
            for (uint64_t bit = 0; (entry >>= 1) != 0; ++bit)
                if ((entry & 1) && !image_.mapped(base + bit * sizeof(ElfW(Addr)), sizeof(ElfW(Addr))))
                    return outside("place of a relocation");
            base += (8 * sizeof(ElfW(Relr)) - 1) * sizeof(ElfW(Addr));
        }
        return {};
    }

    // What a symbol lookup reads: the buckets and chains, every symbol they name.
    std::string hashProblem() {
        if (has(DT_HASH)) {
            uint32_t counts[2] = {};  // buckets, chains
            const uint64_t table = value(DT_HASH);
            if (!image_.read(table, counts) || counts[1] > kMaxSymbols ||
                !image_.fileOffset(table, (2 + uint64_t(counts[0]) + counts[1]) * 4))
                return outside("hash table");
            for (uint64_t i = 0; i < uint64_t(counts[0]) + counts[1]; ++i) {
                uint32_t symbol = 0;
                image_.read(table + (2 + i) * 4, symbol);
                if (symbol >= counts[1] || !soundSymbol(symbol)) return outside("hash table");
            }
        }
        if (has(DT_GNU_HASH)) {
            uint32_t header[4] = {};  // buckets, first hashed symbol, bloom words, bloom shift
            const uint64_t table = value(DT_GNU_HASH);
            if (!image_.read(table, header) || header[2] == 0 || (header[2] & (header[2] - 1)) != 0) return outside("hash table");
            const uint64_t buckets = table + sizeof header + uint64_t(header[2]) * sizeof(ElfW(Addr));
            const uint64_t chains = buckets + uint64_t(header[0]) * 4;
            if (!image_.fileOffset(table, chains - table)) return outside("hash table");
            // A chain runs from its bucket's symbol to the next end mark: every
            // chain lies between the lowest bucket and the end after the highest.
            uint64_t first = ~uint64_t(0), last = 0;
            for (uint64_t b = 0; b < header[0]; ++b) {
                uint32_t symbol = 0;
                image_.read(buckets + b * 4, symbol);
                if (symbol == 0) continue;
                if (symbol < header[1]) return outside("hash table");
                first = std::min<uint64_t>(first, symbol);
                last = std::max<uint64_t>(last, symbol);
            }
            for (uint64_t symbol = first, hash = 0; first <= last && (symbol <= last || (hash & 1) == 0); ++symbol) {
                uint32_t chained = 0;
                if (symbol > kMaxSymbols || !image_.read(chains + (symbol - header[1]) * 4, chained) || !soundSymbol(symbol))
                    return outside("hash table");
                hash = chained;
            }
        }
        return {};
    }

    // The lists of needed and defined versions, walked as the loader walks
    // them: an entry without a next one ends its list. A list of more entries
    // than the file can hold goes round in a loop.
    std::string versionProblem() {
        uint64_t steps = 0;
        const auto tooLong = [&] { return ++steps > image_.fileSize() / sizeof(ElfW(Verdaux)); };
        uint64_t need = value(DT_VERNEED);
        for (uint64_t n = 0; has(DT_VERNEED) && n < value(DT_VERNEEDNUM); ++n) {
            ElfW(Verneed) entry{};
            if (tooLong() || !image_.read(need, entry) || !holdsString(entry.vn_file)) return outside("needed versions");
            uint64_t aux = need + entry.vn_aux;
            for (uint32_t a = 0; a < entry.vn_cnt; ++a) {
                ElfW(Vernaux) version{};
                if (tooLong() || !image_.read(aux, version) || !holdsString(version.vna_name))
                    return outside("needed versions");
                if (version.vna_next == 0) break;
                aux += version.vna_next;
            }
            if (entry.vn_next == 0) break;
            need += entry.vn_next;
        }
        uint64_t def = value(DT_VERDEF);
        for (uint64_t n = 0; has(DT_VERDEF) && n < value(DT_VERDEFNUM); ++n) {
            ElfW(Verdef) entry{};
            if (tooLong() || !image_.read(def, entry)) return outside("defined versions");
            uint64_t aux = def + entry.vd_aux;
            for (uint32_t a = 0; a < entry.vd_cnt; ++a) {
                ElfW(Verdaux) version{};
                if (tooLong() || !image_.read(aux, version) || !holdsString(version.vda_name))
                    return outside("defined versions");
                if (version.vda_next == 0) break;
                aux += version.vda_next;
            }
            if (entry.vd_next == 0) break;
            def += entry.vd_next;
        }
        return {};
    }

    // More symbols than any library has: a bound on every walk.
    static constexpr uint64_t kMaxSymbols = uint64_t(1) << 24;

    const LoadedImage& image_;
    std::map<Tag, uint64_t> values_;
    std::vector<uint64_t> names_;  // string offsets: needed libraries, own name, search paths
    uint64_t stringsEnd_ = 0;      // the end of the string table's last whole string
};

std::string problemOf(const FileBytes& file) {
    ElfW(Ehdr) header{};
    if (!file.read(0, header)) return "too short for an ELF header";
    if (std::string problem = headerProblem(header); !problem.empty()) return problem;

    const uint64_t tableBytes = uint64_t(header.e_phnum) * sizeof(ElfW(Phdr));
    if (!file.holds(header.e_phoff, tableBytes)) return "cut short inside its program headers";
    std::vector<ElfW(Phdr)> segments(header.e_phnum), loads;
    if (!file.copy(header.e_phoff, tableBytes, segments.data())) return "cut short inside its program headers";
    for (const ElfW(Phdr)& segment : segments) {
        if (!file.holds(segment.p_offset, segment.p_filesz)) {
            const std::string start = std::to_string(segment.p_offset), length = std::to_string(segment.p_filesz);
            return "cut short: " + std::to_string(file.size()) + " bytes, but a segment of " + length + " bytes begins at byte " +
                   start;
        }
        if (segment.p_type != PT_LOAD) continue;
        if (segment.p_filesz > segment.p_memsz) return "a segment holds more of the file than it maps";
        loads.push_back(segment);
    }
    if (loads.empty()) return "a shared object without loadable segments";
    const LoadedImage image(file, loads);
    // What the loader and the unwinder read of the mapped object lies in the part the file fills.
    const ElfW(Phdr)* dynamic = nullptr;
    for (const ElfW(Phdr)& segment : segments) {
        if (segment.p_type == PT_DYNAMIC) dynamic = &segment;
        const bool read = segment.p_type == PT_DYNAMIC || segment.p_type == PT_NOTE || segment.p_type == PT_TLS ||
                          segment.p_type == PT_PHDR || segment.p_type == PT_INTERP ||
                          segment.p_type == PT_GNU_EH_FRAME || segment.p_type == PT_GNU_PROPERTY;
        if (read && !image.fileOffset(segment.p_vaddr, segment.p_filesz))
            return "a segment of type " + std::to_string(segment.p_type) + " lies outside the loaded part of the file";
    }
    if (!dynamic) return "a shared object without a dynamic section";
    return DynamicCheck(image).problem(*dynamic);
}

}  // namespace

std::string sharedObjectProblem(const unsigned char* bytes, size_t size) { return problemOf(FileBytes(bytes, size)); }

std::string sharedObjectProblem(const std::string& path) {
    // Opened without waiting: a FIFO is refused below, not waited on.
    int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return std::strerror(errno);
    struct Closer {
        int descriptor;
        ~Closer() { close(descriptor); }
    } closer{descriptor};

    struct stat info {};
    if (fstat(descriptor, &info) != 0) return std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    if (static_cast<uint64_t>(info.st_size) > kLargestObject) return "larger than any shared object (1 GiB)";
    const FileBytes file(descriptor, static_cast<uint64_t>(info.st_size));
    std::string problem = problemOf(file);
    // An answer from a file that changed or failed while it was read holds for none of its states.
    return file.failure().empty() ? problem : file.failure();
}

}  // namespace kivo::system
