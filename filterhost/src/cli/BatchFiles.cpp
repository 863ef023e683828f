#include "cli/BatchFiles.h"

#include <utility>

namespace kivo::filterhost {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

InputReader::InputReader(std::vector<std::string> inputs, ReadOptions options)
    : inputs_(std::move(inputs)), options_(options) {
    if (!inputs_.empty()) next_ = start(0);
}

std::future<ReadInput> InputReader::start(size_t pair) const {
    return std::async(std::launch::async, [path = inputs_[pair], options = options_]() mutable {
        ReadInput read;
        options.warn = [&read](const std::string& message) { read.warnings.push_back(message); };
        const Clock::time_point begin = Clock::now();
        try {
            read.document = readImageFile(path, options);
        } catch (const ImageError& error) {
            read.error = error.what();
        }
        read.seconds = secondsSince(begin);
        return read;
    });
}

ReadInput InputReader::take(size_t pair) {
    std::future<ReadInput> current = ahead_ == pair && next_.valid() ? std::move(next_) : start(pair);
    ahead_ = pair + 1;
    if (ahead_ < inputs_.size()) next_ = start(ahead_);
    return current.get();
}

void OutputWriter::start(std::string input, std::string output, hostkit::Document document, WriteOptions options,
                         double readSeconds, double runSeconds) {
    pending_ = std::async(std::launch::async, [input = std::move(input), output = std::move(output),
                                               document = std::move(document), options, readSeconds,
                                               runSeconds]() mutable {
        Written written{input, output, std::nullopt, {}, readSeconds, runSeconds, 0, document.width, document.height};
        options.warn = [&written](const std::string& message) { written.warnings.push_back(message); };
        const Clock::time_point begin = Clock::now();
        try {
            writeImageFile(output, document, options);
        } catch (const ImageError& error) {
            written.error = error.what();
        }
        written.writeSeconds = secondsSince(begin);
        return written;
    });
}

std::optional<OutputWriter::Written> OutputWriter::finish() {
    if (!pending_) return std::nullopt;
    Written written = pending_->get();
    pending_.reset();
    return written;
}

}  // namespace kivo::filterhost
