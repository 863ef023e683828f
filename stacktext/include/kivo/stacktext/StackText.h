// The Stack text and the Stack file as they are read, in one place for every
// reader: the filter restoring a Stack (from its data file or a Stack file),
// a host checking a Stack before it hands it over, and an effect reading its
// settings text.
//
// Stack text: entries one after another, each `name,settings` (the settings
// text ends with ";") or `name;`, e.g. A,5,20;B; — an entry runs up to and
// including its first ";", or to the end of the text; its name up to its
// first ",", or without one up to that ";". Settings text: decimal values,
// each up to the next "," or ";". Stack file: the count of effects, one
// separator (":") and the Stack text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::stacktext {

struct Entry {
    std::string_view name;
    // What the entry holds after its name and the character that ends it,
    // as the effect is given it: "5,20;" of A,5,20; and "" of B;.
    std::string_view settings;
    bool hasSettings = false;  // the name ends at a ","
};

// The entry that begins at *at (below the text's length); *at moves past it.
Entry nextEntry(std::string_view text, size_t* at);

// Every entry of the text, in order.
std::vector<Entry> entries(std::string_view text);

// The length of the text without the white space at its end that no name
// holds: after its last ";", after a value of its last entry, or filling the
// text. It is the line end, tab or blanks a text editor leaves after the last
// entry, and no entry of the Stack: the filter reads it as an unknown name
// and drops it, or reads past it in the value.
size_t lengthBeforeTrailingSpace(std::string_view text);

// One value of a settings text, read from `from` on: the token up to the next
// "," or ";" (the rest of the text when there is none) and where the next
// value begins (0, the start again, when no separator remains).
struct Value {
    std::string_view token;
    size_t next = 0;
};
Value nextValue(std::string_view settings, size_t from);

// A token's number as the effects read it: leading blanks, an optional sign
// and decimal digits, wrapping at 32 bits; 0 when it has no digits.
uint32_t tokenNumber(std::string_view token);

// A Stack file's content split as the filter reads it: the count read as an
// unsigned decimal (leading white space skipped), then one character of any
// kind skipped, then the Stack text to the end.
struct StackFileParts {
    uint32_t count = 0;  // 0 when no count can be read; at most UINT32_MAX
    std::string_view text;
    // The count is plain digits, in range, and ":" follows them.
    bool wellFormed = false;
};
StackFileParts splitStackFile(std::string_view content);

// The filter's data file, Data/KivoStack.dat beside the filter: one record,
// hostWindow:showDialog:memoryWarnings:stackCount:stackName:stackText, e.g.
// 1052:0:1:2:Custom:A,5,20;B; (no line end). The host window keys it: a host
// that repeats a run under a window looks here for the Stack to repeat.
inline constexpr const char* kDataFolderName = "Data";
inline constexpr const char* kDataFileName = "KivoStack.dat";

// The record as the filter reads it: formatted numbers (leading white space
// skipped), each separator one character of any kind; reading stops at the
// first field that does not parse, and what follows stays unset.
struct DataRecord {
    std::optional<long long> hostWindow;
    std::optional<int> memoryWarnings;   // read with the showDialog before it
    std::optional<uint32_t> stackCount;  // at most UINT32_MAX
    // Set with the count: the name up to the next ":" (or the end), then the
    // Stack text to the end of the file.
    std::string stackName;
    std::string stackText;
};
// Reads up to the host window; the rest only when it is `hostWindow`.
DataRecord readDataRecord(std::istream& file, long long hostWindow);
// Whether the record holds a Stack text for hostWindow to repeat, read as
// readDataRecord reads it, without keeping the name or the text.
bool recordHoldsStack(std::istream& file, long long hostWindow);

}  // namespace kivo::stacktext
