/*
 * Answers message boxes without a user. installAnswerPolicy fills a queue and registers answerBox,
 * which takes one answer from the front for each box and falls back to the box's default button.
 * The queue, the last box's text and the call made before a box are shared by the whole process.
 */
#include "services/Answers.h"

#include <cstdio>
#include <deque>
#include <sstream>

#include "kivo/ui/MessageBox.h"
#include "progress/Progress.h"

namespace kivo::hostkit {

namespace {

struct AnswerWord {
    const char* word;
    int answer;
};

constexpr AnswerWord kAnswerWords[] = {{"ok", ui::kAnswerOk},
                                       {"cancel", ui::kAnswerCancel},
                                       {"yes", ui::kAnswerYes},
                                       {"no", ui::kAnswerNo},
                                       {"default", kDefaultAnswer}};

// A static inside a function is built at its first use, so it is ready whenever a caller needs it.
std::deque<int>& pendingAnswers() {
    static std::deque<int> answers;
    return answers;
}

std::string& lastBox() {
    static std::string box;
    return box;
}

const char* wordOf(int answer) {
    for (const AnswerWord& entry : kAnswerWords)
        if (entry.answer == answer) return entry.word;
    return "?";
}

std::function<void()>& beforeBox() {
    static std::function<void()> call;
    return call;
}

int answerBox(const ui::MessageBoxRequest& request) {
    // The call and the clearing of the progress display come first, so that both are done before
    // the box's line is written.
    if (beforeBox()) beforeBox()();
    clearProgress();
    lastBox() = "[" + request.caption + "] " + request.text;
    std::fprintf(stderr, "%s\n", lastBox().c_str());
    int answer = kDefaultAnswer;
    if (!pendingAnswers().empty()) {
        answer = pendingAnswers().front();
        pendingAnswers().pop_front();
    }
    // An answer the box does not offer is still used up: "yes" for a box with just an OK button
    // gives the default, and the next box gets the next answer.
    if (answer != kDefaultAnswer && !ui::offersAnswer(request.style, answer)) {
        std::fprintf(stderr, "filterhost: the box \"%s\" has no button %s; its default button answers\n",
                     request.caption.c_str(), wordOf(answer));
        answer = kDefaultAnswer;
    }
    return answer == kDefaultAnswer ? ui::defaultAnswer(request.style) : answer;
}

}  // namespace

std::optional<std::vector<int>> parseAnswers(const std::string& list, std::string* badWord) {
    std::vector<int> answers;
    std::istringstream words(list);
    std::string word;
    // Words are compared exactly, without trimming: "ok, no" fails on " no" and "ok,,no" on the
    // empty word. An empty list gives no answers, and a trailing comma adds none.
    while (std::getline(words, word, ',')) {
        const AnswerWord* match = nullptr;
        for (const AnswerWord& entry : kAnswerWords)
            if (word == entry.word) match = &entry;
        if (!match) {
            if (badWord) *badWord = word;
            return std::nullopt;
        }
        answers.push_back(match->answer);
    }
    return answers;
}

void installAnswerPolicy(std::vector<int> answers) {
    // Replaces what an earlier installation left unused.
    pendingAnswers().assign(answers.begin(), answers.end());
    ui::setMessageBoxHandler(answerBox);
}

void beforeEachBox(std::function<void()> call) { beforeBox() = std::move(call); }

size_t unusedAnswers() { return pendingAnswers().size(); }

const std::string& lastAnsweredBox() { return lastBox(); }

}  // namespace kivo::hostkit
