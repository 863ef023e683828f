/*
 * Parses three text forms: a Stack text of semicolon-ended entries, a Stack file that puts a count
 * and a colon before such a text, and a data record whose numbers and name precede one. Entries,
 * values and tokens are cut as views into the caller's text, so that text must outlive them. Both
 * record functions share one head reader, so they agree on which window's record counts.
 */
#include "kivo/stacktext/StackText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

namespace kivo::stacktext {

// Moves *at past the entry it returns; *at must not exceed the text's size, or substr throws. For
// "A,5,20;B;" from 0 it gives name "A", settings "5,20;" with the semicolon kept, and leaves *at
// at 7.
Entry nextEntry(std::string_view text, size_t* at) {
    const size_t start = *at;
    const size_t semicolon = text.find(';', start);
    const size_t end = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
    *at = end;
    const std::string_view entry = text.substr(start, end - start);
    size_t nameEnd = entry.find(',');
    const bool hasSettings = nameEnd != std::string_view::npos;
    if (!hasSettings) nameEnd = entry.find(';');
    if (nameEnd == std::string_view::npos) nameEnd = entry.size();
    return Entry{entry.substr(0, nameEnd), entry.substr(std::min(entry.size(), nameEnd + 1)), hasSettings};
}

std::vector<Entry> entries(std::string_view text) {
    std::vector<Entry> found;
    for (size_t at = 0; at < text.size();) found.push_back(nextEntry(text, &at));
    return found;
}

size_t lengthBeforeTrailingSpace(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    // Space after a semicolon belongs to no entry. Without a semicolon, it is dropped only if the
    // last entry has a comma: "A,7\n" gives 3, but "A;B\n" gives 4, as the newline is part of the
    // name.
    if (end == 0 || text[end - 1] == ';') return end;
    const size_t lastEntry = text.rfind(';', end - 1);
    const size_t comma = text.find(',', lastEntry == std::string_view::npos ? 0 : lastEntry + 1);
    return comma < end ? end : text.size();
}

Value nextValue(std::string_view settings, size_t from) {
    const size_t start = std::min(from, settings.size());
    const size_t separator = settings.find_first_of(",;", start);
    // A next of 0 means no separator was left; after a separator it is at least 1.
    if (separator == std::string_view::npos) return Value{settings.substr(start), 0};
    return Value{settings.substr(start, separator - start), separator + 1};
}

uint32_t tokenNumber(std::string_view token) {
    unsigned value = 0;
    // The copy supplies the terminating null that sscanf needs and a view lacks. Without digits,
    // value stays 0.
    std::sscanf(std::string(token).c_str(), "%u", &value);
    return value;
}

StackFileParts splitStackFile(std::string_view content) {
    // The stream's own number reading, so that signs, overflow and what
    // follows the digits come out as the filter has always read them.
    std::istringstream file{std::string(content)};
    unsigned long long count = 0;
    file >> count;
    const bool countRead = !file.fail();
    const int separator = file.get();
    // Asks the buffer, since tellg would return -1 once a read has failed.
    const auto textStart = file.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);

    StackFileParts parts;
    parts.count = static_cast<uint32_t>(std::min<unsigned long long>(count, UINT32_MAX));
    parts.text = content.substr(std::min(content.size(), static_cast<size_t>(textStart)));
    // Requiring a digit first rejects signs the stream accepts, as in "+2:A;". A count that was
    // read guarantees that first is a valid index.
    const size_t first = content.find_first_not_of(" \t\n\v\f\r");
    parts.wellFormed = countRead && separator == ':' && count <= UINT32_MAX &&
                       std::isdigit(static_cast<unsigned char>(content[first]));
    return parts;
}

namespace {

// The record's numbers up to the separator after the count; true when the
// name and the Stack text follow.
bool readRecordHead(std::istream& file, long long hostWindow, DataRecord& record) {
    long long window = 0;
    if (!(file >> window)) return false;
    record.hostWindow = window;
    // The record keeps the window it found even on a mismatch.
    if (window != hostWindow) return false;

    char separator = 0;
    int showDialog = 0, memoryWarnings = 0;
    if (!(file >> separator >> showDialog >> separator >> memoryWarnings)) return false;
    record.memoryWarnings = memoryWarnings;
    unsigned long long stackCount = 0;
    if (!(file >> separator >> stackCount >> separator)) return false;
    record.stackCount = static_cast<uint32_t>(std::min<unsigned long long>(stackCount, UINT32_MAX));
    return true;
}

}  // namespace

DataRecord readDataRecord(std::istream& file, long long hostWindow) {
    DataRecord record;
    if (!readRecordHead(file, hostWindow, record)) return record;
    std::getline(file, record.stackName, ':');
    // Buffer iterators keep white space that >> would skip.
    record.stackText.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return record;
}

bool recordHoldsStack(std::istream& file, long long hostWindow) {
    DataRecord record;
    if (!readRecordHead(file, hostWindow, record)) return false;
    // If no colon follows the name, this reaches the end and peek reports eof.
    file.ignore(std::numeric_limits<std::streamsize>::max(), ':');
    return file.peek() != std::istream::traits_type::eof();
}

}  // namespace kivo::stacktext
