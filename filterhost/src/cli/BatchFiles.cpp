/*
 * Reads and writes a batch's images on std::async threads around a caller that handles one pair at
 * a time. For a pair the caller uses take(), then write(), and calls settle() whenever full() or
 * readsPendingOutput() says an older write must be finished first. The queues, byte count and
 * largest size belong to the calling thread alone, so they need no lock; tasks work on copies of
 * paths and options and answer through futures. An ImageError becomes text in the result, while
 * any other exception from a task comes out of get() on the calling thread.
 */
#include "cli/BatchFiles.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

namespace kivo::filterhost {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

uint64_t bytesOf(const hostkit::Document& document) { return document.pixels.size(); }

// The file a path names, however it is spelt (through links, '..', a
// relative folder), for telling whether two pairs name the same file.
std::string sameFileKey(const std::string& path) {
    std::error_code error;
    // Resolves the part of the path that exists and keeps the rest, so an output not yet written
    // gets a key too. On an error the key falls back to a purely lexical path, which does not
    // follow links.
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::absolute(path, error).lexically_normal().string() : canonical.string();
}

}  // namespace

BatchDepth batchDepth(int32_t threads, uint64_t freeBytes) {
    // Rounds down but never below one: 15 threads give 5 reads and 5 writes, 2 threads give 1 of
    // each.
    const size_t each = static_cast<size_t>(std::max(1, threads / 3));
    return {each, each, freeBytes / 4};
}

BatchFiles::BatchFiles(FilePairs files, ReadOptions read, WriteOptions write, BatchDepth depth)
    : files_(std::move(files)), readOptions_(std::move(read)), writeOptions_(std::move(write)), depth_(depth) {
    std::map<std::string, size_t> lastWriter;
    for (size_t pair = 0; pair < files_.size(); ++pair) {
        // The input is looked up before this pair's own output is entered, so a pair that
        // overwrites its input does not wait for itself. For (a,b), (b,c), (b,b) the writers are
        // none, 0 and 0.
        auto writer = lastWriter.find(sameFileKey(files_[pair].first));
        writerOfInput_.push_back(writer != lastWriter.end() ? std::optional<size_t>(writer->second) : std::nullopt);
        lastWriter[sameFileKey(files_[pair].second)] = pair;
    }
}

BatchFiles::~BatchFiles() = default;  // each future waits for its thread

std::future<ReadInput> BatchFiles::startRead(size_t pair) const {
    return std::async(std::launch::async, [path = files_[pair].first, options = readOptions_]() mutable {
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

bool BatchFiles::writePending(size_t pair) const {
    return std::any_of(writes_.begin(), writes_.end(), [pair](const PendingWrite& write) { return write.pair == pair; });
}

bool BatchFiles::readsPendingOutput(size_t pair) const {
    const std::optional<size_t> writer = writerOfInput_[pair];
    return writer && writePending(*writer);
}

// Reads ahead while the depth allows: until the first document is read its
// size is unknown, and nothing is read ahead; nor is an input that a pair
// not yet written, or still writing, writes.
void BatchFiles::readAhead() {
    // The + 1 is the read about to start. With a limit of 1000, 300 bytes in writes and a largest
    // input of 200, a third read starts (900) and a fourth does not (1100).
    while (nextRead_ < files_.size() && reads_.size() < depth_.reads && largestInput_ != 0 &&
           writeBytes_ + (reads_.size() + 1) * largestInput_ <= depth_.bytes) {
        const std::optional<size_t> writer = writerOfInput_[nextRead_];
        // The pair taken last has not been written yet, hence >= and not >. Stopping here instead
        // of skipping the pair keeps reads_ a run of consecutive pairs, on which take() relies.
        if (writer && (*writer >= taken_ || writePending(*writer))) return;
        reads_.push_back(startRead(nextRead_++));
    }
}

ReadInput BatchFiles::take(size_t pair) {
    // Reads ahead of a pair that is not the next one are of no use.
    while (!reads_.empty() && nextRead_ - reads_.size() < pair) reads_.pop_front();
    std::future<ReadInput> current;
    // The front of reads_ is pair nextRead_ - reads_.size(): with nextRead_ 5 and 3 reads queued
    // it is pair 2.
    if (!reads_.empty() && nextRead_ - reads_.size() == pair) {
        current = std::move(reads_.front());
        reads_.pop_front();
    } else {
        reads_.clear();
        current = startRead(pair);
        nextRead_ = pair + 1;
    }
    taken_ = pair;
    // Called before the wait so that later inputs load meanwhile, and again after it because the
    // first document read makes largestInput_ known.
    readAhead();
    ReadInput read = current.get();
    largestInput_ = std::max(largestInput_, bytesOf(read.document));
    readAhead();
    return read;
}

bool BatchFiles::full(const hostkit::Document& document) const {
    // Never full without a pending write, so a document larger than the whole limit still gets
    // written and a caller that settles until there is room comes to an end.
    return !writes_.empty() && (writes_.size() >= depth_.writes ||
                                writeBytes_ + bytesOf(document) + reads_.size() * largestInput_ > depth_.bytes);
}

void BatchFiles::write(size_t pair, hostkit::Document document, double readSeconds, double runSeconds) {
    // Measured before the document is moved into the task; settle() later subtracts this same
    // number.
    const uint64_t bytes = bytesOf(document);
    auto staged = std::async(std::launch::async, [input = files_[pair].first, output = files_[pair].second,
                                                  document = std::move(document), options = writeOptions_,
                                                  readSeconds, runSeconds]() mutable {
        Staged staged{{input, output, std::nullopt, {}, readSeconds, runSeconds, 0, document.width, document.height},
                      std::nullopt};
        Written& written = staged.written;
        options.warn = [&written](const std::string& message) { written.warnings.push_back(message); };
        const Clock::time_point begin = Clock::now();
        try {
            // Only stages the output. After an ImageError file stays empty, and settle() then has
            // nothing to commit.
            staged.file.emplace(stageImageFile(output, document, options));
        } catch (const ImageError& error) {
            written.error = error.what();
        }
        written.writeSeconds = secondsSince(begin);
        return staged;
    });
    writes_.push_back({pair, std::move(staged), bytes});
    writeBytes_ += bytes;
}

std::optional<BatchFiles::Written> BatchFiles::settle() {
    if (writes_.empty()) return std::nullopt;
    Staged staged = writes_.front().staged.get();
    writeBytes_ -= writes_.front().bytes;
    writes_.pop_front();
    if (staged.file) {
        const Clock::time_point begin = Clock::now();
        try {
            staged.file->commit();
        } catch (const ImageError& error) {
            staged.written.error = error.what();
        }
        // The time of the commit is added to that of the staging, without the wait for the task.
        staged.written.writeSeconds += secondsSince(begin);
    }
    return std::move(staged.written);
}

}  // namespace kivo::filterhost
