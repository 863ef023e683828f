// Physical memory figures of the machine, from the kernel.
#pragma once

#include <cstdint>

namespace kivo::system {

struct PhysicalMemory {
    uint64_t total = 0;
    uint64_t available = 0;
};

PhysicalMemory physicalMemory();

}  // namespace kivo::system
