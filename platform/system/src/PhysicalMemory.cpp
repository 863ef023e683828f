#include "kivo/system/PhysicalMemory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace kivo::system {

namespace {

// The kilobytes after key at the start of a line of text, else 0.
uint64_t kilobytesOf(const char* text, const char* key) {
    const size_t length = std::strlen(key);
    for (const char* line = text; line; line = std::strchr(line, '\n')) {
        if (*line == '\n') ++line;
        if (std::strncmp(line, key, length) == 0) return std::strtoull(line + length, nullptr, 10);
    }
    return 0;
}

}  // namespace

// MemTotal and MemAvailable (kB) from /proc/meminfo, read in one call: passes
// ask before each run, and the file is a few kilobytes.
PhysicalMemory physicalMemory() {
    PhysicalMemory memory;
    const int file = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (file < 0) return memory;
    char text[8192];
    const ssize_t got = read(file, text, sizeof text - 1);
    close(file);
    if (got <= 0) return memory;
    text[got] = '\0';
    memory.total = kilobytesOf(text, "MemTotal:") * 1024;
    memory.available = kilobytesOf(text, "MemAvailable:") * 1024;
    return memory;
}

}  // namespace kivo::system
