// Stack files (.stk): one named Stack, plain text with no line end:
//   count:stackText      e.g. 2:A,5,20;B;
// The count only tells an empty Stack from a non-empty one.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "entry/FilterGlobals.h"
#include "kivo/framework/Effect.h"

namespace kivo::filter {

inline constexpr const char* kStackFileExtension = ".stk";

// The path with ".stk" appended unless it already contains ".stk" (case counts).
std::string withStackExtension(const std::string& path);

// The base name of a path: after its last "/", before its last ".".
std::string stackNameFromPath(const std::string& path);

// Save Stack to a chosen path: does nothing for an empty Stack; a file that
// cannot be written is not reported. Sets stackName from the path.
void saveStackFile(FilterGlobals& globals, const std::string& chosenPath);

// Load Stack from a chosen file: replaces the Stack; a file that cannot be
// read leaves it empty. Sets stackName from the path.
void loadStackFile(FilterGlobals& globals, const FilterRecord& record, const std::string& chosenPath);

// The content of a Stack file holding these effects.
std::string stackFileText(const std::vector<Effect*>& effects);
// Appends the effects of a Stack file's content, opened by the caller, to the
// Stack (nothing when its count is 0).
void readStackFile(FilterGlobals& globals, const FilterRecord& record, std::istream& file);

}  // namespace kivo::filter
