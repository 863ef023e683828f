// The soundness check of a shared-library file before the system loader maps it.
#pragma once

#include <string>

namespace kivo::system {

// Why the file at path cannot be a shared library of this machine: not an ELF
// shared object of this machine's class, byte order and processor, or cut
// short of a segment its program headers declare (the loader would map the
// missing part and fault on the first touch). Empty when none of these holds.
std::string sharedObjectProblem(const std::string& path);

}  // namespace kivo::system
