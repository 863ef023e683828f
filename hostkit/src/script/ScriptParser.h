// Reads a script of the filter's dialog (script/Script.h) from its text.
#pragma once

#include <string>
#include <variant>

#include "script/Script.h"

namespace kivo::hostkit::script {

// The steps, or the first line that is not a step and why.
std::variant<Script, ScriptError> parseScript(const std::string& text);

// The words of a line: blanks separate them, double quotes hold blanks, \"
// and \\ escape inside quotes, # outside quotes starts a comment. False with
// the reason in *error for an unterminated quote.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string* error);

// A word as a script line writes it: in double quotes when it is empty or
// holds a blank, a quote, a backslash or a #, so that splitWords reads it back.
std::string quotedWord(const std::string& word);

}  // namespace kivo::hostkit::script
