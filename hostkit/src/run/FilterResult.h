// The meaning of a filter's result code, for the user.
#pragma once

#include <cstdint>
#include <string>

namespace kivo::hostkit {

// "unsupported image mode" for -30101, and so on; positive codes are errors
// the filter has already shown to the user.
std::string resultMeaning(int16_t result);

}  // namespace kivo::hostkit
