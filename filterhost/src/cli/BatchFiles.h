// The image files of a batch, read and written beside the filter: the next
// input is read, and the last output written, each on a thread of its own,
// while the filter runs on the calling thread. Nothing here speaks to the
// user: what failed is handed back for the calling thread to say, in the
// order of the pairs.
#pragma once

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "document/Document.h"
#include "images/ImageFile.h"

namespace kivo::filterhost {

// An input as read: its document, or why it could not be read.
struct ReadInput {
    hostkit::Document document;
    std::optional<std::string> error;
    std::vector<std::string> warnings;  // what the reader left out of the file, for the user
    double seconds = 0;
};

// The inputs of the pairs in order, each read while the one before it is
// filtered.
class InputReader {
public:
    InputReader(std::vector<std::string> inputs, ReadOptions options);
    // Waits for input `pair` (read now if it was not read ahead) and starts
    // reading the one after it.
    ReadInput take(size_t pair);

private:
    std::future<ReadInput> start(size_t pair) const;

    std::vector<std::string> inputs_;
    ReadOptions options_;
    size_t ahead_ = 0;  // the pair being read ahead, when ahead_ < inputs_.size()
    std::future<ReadInput> next_;
};

// The output of one pair, written while the next pair is filtered.
class OutputWriter {
public:
    // What a finished write tells: why it failed, or how long it took.
    struct Written {
        std::string input, output;
        std::optional<std::string> error;
        std::vector<std::string> warnings;  // what the writer left out of the file, for the user
        double readSeconds = 0, runSeconds = 0, writeSeconds = 0;
        int32_t width = 0, height = 0;
    };

    void start(std::string input, std::string output, hostkit::Document document, WriteOptions options,
               double readSeconds, double runSeconds);
    // Waits for the write started last; nothing when none is pending.
    std::optional<Written> finish();

private:
    std::optional<std::future<Written>> pending_;
};

}  // namespace kivo::filterhost
