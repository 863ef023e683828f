// The host's answers to the message boxes a filter shows: a scripted list,
// one answer a box in order, then each box's default button. Every box is
// also written to standard error as "[caption] text".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kivo::hostkit {

// An answer of the list: a button of kivo::ui::MessageBoxAnswer, or
// kDefaultAnswer for the box's default button.
inline constexpr int kDefaultAnswer = 0;

// Parses "ok,cancel,yes,no,default" (any of them, in any order and number);
// on a word that is none of these, nullopt and the word in *badWord.
std::optional<std::vector<int>> parseAnswers(const std::string& list, std::string* badWord);

// Installs the policy as the message-box service's handler.
void installAnswerPolicy(std::vector<int> answers);
// Called before each box is written out, for what the host owes its user
// from before the run that shows it.
void beforeEachBox(std::function<void()> call);
// Scripted answers not yet used.
size_t unusedAnswers();
// The text of the last box the policy answered ("[caption] text"), or empty.
const std::string& lastAnsweredBox();

}  // namespace kivo::hostkit
