#include "modules/StackCheck.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kivo::hostkit {

namespace {

// Decimal, with an optional sign and fraction.
bool isNumber(const std::string& text) {
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) ++digits;
    return digits > 0 && i == text.size();
}

}  // namespace

std::vector<StackEntry> splitStackText(const std::string& text) {
    std::vector<StackEntry> entries;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(';', at);
        std::string entry = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        StackEntry parsed;
        const size_t comma = entry.find(',');
        parsed.name = entry.substr(0, comma);
        if (comma != std::string::npos) {
            const std::string settings = entry.substr(comma + 1);
            for (size_t from = 0;;) {
                const size_t next = settings.find(',', from);
                parsed.settings.push_back(settings.substr(from, next == std::string::npos ? next : next - from));
                if (next == std::string::npos) break;
                from = next + 1;
            }
        }
        entries.push_back(std::move(parsed));
    }
    return entries;
}

std::optional<std::string> whyStackIsBad(const std::string& text, const ModuleCatalogue& catalogue) {
    // The line end a text editor adds after the last entry is no entry: the
    // filter reads it as a name it does not know and drops it.
    size_t end = text.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    for (const StackEntry& entry : splitStackText(text.substr(0, end))) {
        if (!catalogue.find(entry.name)) {
            std::string message = "unknown effect \"" + entry.name + "\"";
            if (auto near = catalogue.nearest(entry.name)) message += " (did you mean \"" + *near + "\"?)";
            return message;
        }
        for (size_t i = 0; i < entry.settings.size(); ++i)
            if (!isNumber(entry.settings[i]))
                return entry.name + ": setting " + std::to_string(i + 1) + " \"" + entry.settings[i] +
                       "\" is not a number";
    }
    return std::nullopt;
}

std::optional<StackFile> readStackFile(const std::string& path, std::string* why) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *why = std::strerror(errno);
        return std::nullopt;
    }
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        *why = "cannot be read";
        return std::nullopt;
    }
    size_t i = 0;
    while (i < content.size() && std::isspace(static_cast<unsigned char>(content[i]))) ++i;
    const size_t digits = i;
    while (i < content.size() && std::isdigit(static_cast<unsigned char>(content[i]))) ++i;
    if (i == digits || i == content.size() || content[i] != ':' || i - digits > 9) {
        *why = "not a Stack file (it begins with the number of effects and \":\")";
        return std::nullopt;
    }
    return StackFile{std::stoul(content.substr(digits, i - digits)), content.substr(i + 1)};
}

std::string stackFileContent(const std::string& text) {
    return std::to_string(splitStackText(text).size()) + ":" + text;
}

}  // namespace kivo::hostkit
