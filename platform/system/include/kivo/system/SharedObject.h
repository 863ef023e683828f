// The soundness check of a shared-library file before the system loader maps
// it: what the loader reads of the file must be there, or it faults inside
// the loader and takes the whole process with it.
#pragma once

#include <cstddef>
#include <string>

namespace kivo::system {

// Why the file at path cannot be a shared library of this machine; empty
// when none of the problems below holds. Anything but a regular file is
// refused without being read.
std::string sharedObjectProblem(const std::string& path);

// The same of a file's bytes:
// - not an ELF shared object of this machine's class, byte order and
//   processor;
// - cut short of a segment its program headers declare (the loader would map
//   the missing part and fault on the first touch);
// - a dynamic section that is not wholly inside a loaded segment or has no
//   end, or whose entries point outside the loaded segments: the tables of
//   strings, symbols, hashes, relocations and versions, the names of the
//   libraries it needs, and every relocation's place and symbol.
std::string sharedObjectProblem(const unsigned char* bytes, size_t size);

}  // namespace kivo::system
