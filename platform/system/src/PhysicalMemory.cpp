#include "kivo/system/PhysicalMemory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace kivo::system {

// Reads MemTotal and MemAvailable (kB) from /proc/meminfo.
PhysicalMemory physicalMemory() {
    PhysicalMemory memory;
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream fields(line);
        std::string key;
        uint64_t kilobytes = 0;
        fields >> key >> kilobytes;
        if (key == "MemTotal:") memory.total = kilobytes * 1024;
        else if (key == "MemAvailable:") memory.available = kilobytes * 1024;
    }
    return memory;
}

}  // namespace kivo::system
