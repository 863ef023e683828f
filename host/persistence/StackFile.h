// Stack files (.stk): one named Stack, plain text with no line end:
//   count:stackText      e.g. 2:A,5,20;B;
// The count only tells an empty Stack from a non-empty one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/FilterGlobals.h"
#include "kivo/framework/Effect.h"

namespace kivo::filter {

inline constexpr const char* kStackFileExtension = ".stk";

// The path with ".stk" appended unless it already contains ".stk" (case counts).
std::string withStackExtension(const std::string& path);

// The Stack's name from a file's path: the base name (after the last "/",
// before the last "."), with each ":" made "_" since ":" separates the data
// file's fields.
std::string stackNameFromPath(const std::string& path);

// Save Stack to a chosen path: does nothing for an empty Stack (answering
// true). Answers false when the file cannot be written; otherwise sets
// stackName from the path.
bool saveStackFile(FilterGlobals& globals, const std::string& chosenPath);

// The whole content of a regular file of a sensible size, or nothing when it
// cannot be read.
std::optional<std::string> readStackFileContent(const std::string& path);
// Replaces the Stack by the effects of a Stack file's content and names it
// after the file's path. Answers 0, or restoreStack's −108.
int16_t replaceStack(FilterGlobals& globals, const FilterRecord& record, const std::string& content,
                     const std::string& path);
// Load Stack from a chosen file: reads it first, and answers false with the
// Stack and its name untouched when it cannot be read (and false when an
// effect of it cannot be created for lack of memory).
bool loadStackFile(FilterGlobals& globals, const FilterRecord& record, const std::string& chosenPath);

// The content of a Stack file holding these effects.
std::string stackFileText(const std::vector<Effect*>& effects);
// Appends the effects of a Stack file's content to the Stack (nothing when
// its count is 0). Answers 0, or restoreStack's −108.
int16_t readStackFile(FilterGlobals& globals, const FilterRecord& record, std::string_view content);

}  // namespace kivo::filter
