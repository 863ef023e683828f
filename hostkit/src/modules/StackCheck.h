// The host's look at a Stack before handing it to the filter: its entries
// read by the filter's own grammar (kivo/stacktext), the white space a text
// editor leaves at the end set aside, every name checked against the modules'
// catalogue and every setting checked to be a number.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "modules/ModuleCatalogue.h"

namespace kivo::hostkit {

struct StackEntry {
    std::string name;
    std::vector<std::string> settings;  // the values of its settings text
};

// The entries of a Stack text, without the white space at its end.
std::vector<StackEntry> splitStackText(const std::string& text);

// What the check needs of a catalogue: whether a name is an effect's, and
// the known name nearest to one that is not (for a hint), if any.
struct EffectNames {
    std::function<bool(const std::string&)> known;
    std::function<std::optional<std::string>(const std::string&)> nearest;
};
EffectNames effectNamesOf(const ModuleCatalogue& catalogue);

// What is wrong with the Stack text, or nothing: a line end or NUL inside it
// ("line end inside the Stack text at character 9"), the first unknown effect
// ("unknown effect "Gausian Blur" (did you mean "Gaussian Blur"?)") or the
// first setting that is not a number. Control characters in the message are
// written as escapes.
std::optional<std::string> whyStackIsBad(const std::string& text, const EffectNames& names);
std::optional<std::string> whyStackIsBad(const std::string& text, const ModuleCatalogue& catalogue);

// The Stack text with every letter given where a byte setting of letters
// goes ("Simplifier One,l,m,m,300,0;") written as the letter's code, as the
// effect stores it ("Simplifier One,108,109,109,300,0;"). Everything else,
// unknown effects and letters the setting does not take among it, stays as
// it is, for whyStackIsBad to name.
std::string withLetterCodes(const std::string& text, const ModuleCatalogue& catalogue);

// A Stack file: its count, ":" and the Stack text.
struct StackFile {
    unsigned long count = 0;
    std::string text;
};

// Reads a Stack file as the filter does; nothing, with the reason in *why,
// for a file that is missing, unreadable or not a Stack file (one that does
// not begin with the number of effects and ":").
std::optional<StackFile> readStackFile(const std::string& path, std::string* why);

// The Stack file of a Stack text: the number of its entries, ":" and the text.
std::string stackFileContent(const std::string& text);

}  // namespace kivo::hostkit
