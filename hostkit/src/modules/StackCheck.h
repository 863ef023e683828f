// The host's look at a Stack before handing it to the filter: its entries
// split as the filter reads a Stack text (each entry up to its ";", the name
// up to its first ","), every name checked against the modules' catalogue
// and every setting checked to be a number.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "modules/ModuleCatalogue.h"

namespace kivo::hostkit {

struct StackEntry {
    std::string name;
    std::vector<std::string> settings;  // the values of its settings text
};

std::vector<StackEntry> splitStackText(const std::string& text);

// What is wrong with the Stack text, or nothing: the first unknown effect
// ("unknown effect "Gausian Blur" (did you mean "Gaussian Blur"?)") or the
// first setting that is not a number.
std::optional<std::string> whyStackIsBad(const std::string& text, const ModuleCatalogue& catalogue);

// A Stack file: its count, ":" and the Stack text.
struct StackFile {
    unsigned long count = 0;
    std::string text;
};

// Reads a Stack file as the filter does; nothing, with the reason in *why,
// for a file that is missing, unreadable or not a Stack file.
std::optional<StackFile> readStackFile(const std::string& path, std::string* why);

// The Stack file of a Stack text: the number of its entries, ":" and the text.
std::string stackFileContent(const std::string& text);

}  // namespace kivo::hostkit
