// The script parser: any text gives steps or a line and a reason without a
// crash, every step reads back from its source as the same step, and the
// words of a line written back with quotedWord split into the same words.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "script/ScriptParser.h"
#include "support/Check.h"

namespace script = kivo::hostkit::script;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto parsed = script::parseScript(text);
    if (const auto* error = std::get_if<script::ScriptError>(&parsed)) {
        KIVO_FUZZ_CHECK(error->line >= 1 && !error->message.empty());
    } else {
        for (const script::Step& step : std::get<script::Script>(parsed)) {
            auto again = script::parseScript(step.source);
            KIVO_FUZZ_CHECK(std::holds_alternative<script::Script>(again));
            const script::Script& steps = std::get<script::Script>(again);
            KIVO_FUZZ_CHECK(steps.size() == 1);
            KIVO_FUZZ_CHECK(steps[0].action == step.action && steps[0].source == step.source);
            KIVO_FUZZ_CHECK(steps[0].text == step.text && steps[0].number == step.number &&
                            steps[0].second == step.second && steps[0].items == step.items);
        }
    }
    const std::string line = text.substr(0, text.find('\n'));
    std::vector<std::string> words, back;
    std::string reason;
    if (script::splitWords(line, words, &reason)) {
        std::string written;
        for (const std::string& word : words) written += script::quotedWord(word) + " ";
        KIVO_FUZZ_CHECK(script::splitWords(written, back, &reason));
        KIVO_FUZZ_CHECK(back == words);
    }
    return 0;
}
