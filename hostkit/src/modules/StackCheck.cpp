/*
 * Takes Stack text apart into effect names and settings, explains the first thing wrong with it,
 * and converts between the text and the content of a Stack file. The checks work on the parsed
 * entries and ask about names through two functions, which a ModuleCatalogue can supply.
 * withLetterCodes walks the raw text instead and copies whatever it does not replace.
 */
#include "modules/StackCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "kivo/stacktext/StackText.h"
#include "kivo/system/RegularFile.h"

namespace kivo::hostkit {

namespace {

// Decimal, with an optional sign and fraction.
bool isNumber(const std::string& text) {
    // One digit on either side of the point is enough: "-.5" and "5." pass, while "", "+", "." and
    // "1e3" do not.
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) ++digits;
    return digits > 0 && i == text.size();
}

// The text as a message can show it: control characters as escapes, so
// that a NUL does not cut the message short and a line end does not break it.
std::string shown(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            // 0x1b becomes \x1b, four characters that fill escape exactly with the closing NUL.
            // Bytes from 0x80 up go through unchanged, so UTF-8 names stay readable.
            if (byte < 0x20 || byte == 0x7f) {
                char escape[5];
                std::snprintf(escape, sizeof escape, "\\x%02x", byte);
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string_view withoutTrailingSpace(const std::string& text) {
    return std::string_view(text).substr(0, stacktext::lengthBeforeTrailingSpace(text));
}

// Whether letters ("l=kept, s=...") has an entry for letter.
bool takesLetter(const std::string& letters, char letter) {
    // Asking for "=" after the letter and a space or the start before it keeps the explanations
    // from matching: in "l=kept, s=..." the "k" is no entry. Writing i + 1 on the left also copes
    // with an empty text.
    for (size_t i = 0; i + 1 < letters.size(); ++i)
        if (letters[i] == letter && letters[i + 1] == '=' && (i == 0 || letters[i - 1] == ' ')) return true;
    return false;
}

}  // namespace

std::vector<StackEntry> splitStackText(const std::string& text) {
    std::vector<StackEntry> entries;
    for (const stacktext::Entry& entry : stacktext::entries(withoutTrailingSpace(text))) {
        StackEntry parsed{std::string(entry.name), {}};
        // Every value up to the closing ";"; an empty settings text is one empty value.
        if (entry.hasSettings) {
            size_t at = 0;
            // The body runs before the test, so settings that are present give at least one value;
            // a next of 0 or at the end stops the walk.
            do {
                const stacktext::Value value = stacktext::nextValue(entry.settings, at);
                parsed.settings.emplace_back(value.token);
                at = value.next;
            } while (at != 0 && at < entry.settings.size());
        }
        entries.push_back(std::move(parsed));
    }
    return entries;
}

EffectNames effectNamesOf(const ModuleCatalogue& catalogue) {
    // Both functions hold a reference, so the catalogue must outlive the result.
    return {[&catalogue](const std::string& name) { return catalogue.find(name) != nullptr; },
            [&catalogue](const std::string& name) { return catalogue.nearest(name); }};
}

std::optional<std::string> whyStackIsBad(const std::string& text, const EffectNames& names) {
    const std::string_view checked = withoutTrailingSpace(text);
    // The explicit length 3 brings the NUL into the set, which a plain literal would lose.
    // Positions are told from 1: a line end after "ab" is at character 3.
    if (const size_t at = checked.find_first_of(std::string_view("\n\r\0", 3)); at != std::string_view::npos)
        return std::string(checked[at] == '\0' ? "NUL" : "line end") + " inside the Stack text at character " +
               std::to_string(at + 1) + " (a Stack is one line, each effect ending with \";\")";
    for (const StackEntry& entry : splitStackText(text)) {
        if (!names.known(entry.name)) {
            std::string message = "unknown effect \"" + shown(entry.name) + "\"";
            // nearest may be unset, which only drops the hint; known is called without such a
            // test.
            if (auto near = names.nearest ? names.nearest(entry.name) : std::nullopt)
                message += " (did you mean \"" + *near + "\"?)";
            return message;
        }
        for (size_t i = 0; i < entry.settings.size(); ++i)
            if (!isNumber(entry.settings[i]))
                return entry.name + ": setting " + std::to_string(i + 1) + " \"" + shown(entry.settings[i]) +
                       "\" is not a number";
    }
    return std::nullopt;
}

std::optional<std::string> whyStackIsBad(const std::string& text, const ModuleCatalogue& catalogue) {
    return whyStackIsBad(text, effectNamesOf(catalogue));
}

std::string withLetterCodes(const std::string& text, const ModuleCatalogue& catalogue) {
    std::string result;
    for (size_t at = 0; at < text.size();) {
        // Without a closing ";" the entry runs to the end of the text; at then passes the size and
        // ends the loop.
        size_t end = std::min(text.find(';', at), text.size());
        const std::string entry = text.substr(at, end - at);
        at = end + 1;
        const size_t comma = entry.find(',');
        const EffectDescription* effect =
            comma == std::string::npos ? nullptr : catalogue.description(entry.substr(0, comma));
        result += entry.substr(0, comma == std::string::npos ? entry.size() : comma);
        // from is the comma before the current setting, index the parameter it belongs to. Where
        // the first parameter is a byte with the letter l, "Blur,l,3;" becomes "Blur,108,3;".
        // Settings beyond the described parameters are copied as they are.
        for (size_t from = comma, index = 0; effect && from != std::string::npos; ++index) {
            const size_t next = entry.find(',', from + 1);
            std::string setting = entry.substr(from + 1, next == std::string::npos ? next : next - from - 1);
            const ParameterDescription* parameter = index < effect->parameterCount ? &effect->parameters[index] : nullptr;
            if (parameter && parameter->codec == ParameterCodec::byte && parameter->letters && setting.size() == 1 &&
                takesLetter(parameter->letters, setting[0]))
                setting = std::to_string(static_cast<unsigned char>(setting[0]));
            result += "," + setting;
            from = next;
        }
        // An effect that is unknown or has no description keeps its settings untouched.
        if (!effect && comma != std::string::npos) result += entry.substr(comma);
        if (end < text.size()) result += ';';
    }
    return result;
}

std::optional<StackFile> readStackFile(const std::string& path, std::string* why) {
    const std::optional<std::string> content = system::readRegularFile(path, system::kTextFileLimit, why);
    if (!content) return std::nullopt;
    const stacktext::StackFileParts parts = stacktext::splitStackFile(*content);
    // why must not be null, as it is written here without a test.
    if (!parts.wellFormed) {
        *why = "not a Stack file (it begins with the number of effects and \":\")";
        return std::nullopt;
    }
    return StackFile{parts.count, std::string(parts.text)};
}

std::string stackFileContent(const std::string& text) {
    // The count comes from the parser, so "Blur,1;Sharpen,2;" is stored with "2:" before it.
    return std::to_string(splitStackText(text).size()) + ":" + text;
}

}  // namespace kivo::hostkit
