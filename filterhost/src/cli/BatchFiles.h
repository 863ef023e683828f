// The image files of a batch, read and written beside the filter: several
// inputs are read ahead of the pair being filtered and several outputs
// written behind it, each on a thread of its own, while the filter runs pair
// by pair on the calling thread. An output is written in full beside its file
// and put in place only when the calling thread settles it, in the order of
// the pairs, so a batch that stops at a pair leaves no output of a pair after
// it. Nothing here speaks to the user: what failed is handed back for the
// calling thread to say, in the order of the pairs.
#pragma once

#include <cstdint>
#include <deque>
#include <future>
#include <optional>
#include <string>
#include <utility>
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

// How far the files of a batch run ahead of and behind the filter.
struct BatchDepth {
    size_t reads = 1;    // inputs read ahead at once
    size_t writes = 1;   // outputs written at once
    uint64_t bytes = 0;  // what the documents of both hold together, at most
};

// A read or a write of a photo takes one core about twice as long as the
// filter takes all of them, and a core that waits on a file is the filter's
// meanwhile: a third of the threads a run may use (the processors, or
// KIVO_THREADS) each keeps the files ahead of the filter (on 15 cores more
// gains nothing). The documents held beside the pair being filtered take at
// most a quarter of the memory free at the start, so the filter is told, and
// finds, at least three quarters of it.
BatchDepth batchDepth(int32_t threads, uint64_t freeBytes);

using FilePairs = std::vector<std::pair<std::string, std::string>>;  // input, output

class BatchFiles {
public:
    // What a settled write tells: why it failed, or how long it took.
    struct Written {
        std::string input, output;
        std::optional<std::string> error;
        std::vector<std::string> warnings;  // what the writer left out of the file, for the user
        double readSeconds = 0, runSeconds = 0, writeSeconds = 0;
        int32_t width = 0, height = 0;
    };

    BatchFiles(FilePairs files, ReadOptions read, WriteOptions write, BatchDepth depth);
    // Waits for the reads and writes still running; outputs not settled are
    // not written.
    ~BatchFiles();
    BatchFiles(const BatchFiles&) = delete;
    BatchFiles& operator=(const BatchFiles&) = delete;

    // Whether the input of `pair` is the output of a pair before it whose
    // write is not settled: the pair is taken only after that write.
    bool readsPendingOutput(size_t pair) const;
    // Waits for the input of `pair` (read now if it was not read ahead) and
    // starts reading the inputs after it, as far as the depth allows; an
    // input that an earlier pair writes is read once that write is settled.
    // The pairs are taken in order.
    ReadInput take(size_t pair);
    // Starts writing the output of `pair`, the pair taken last.
    void write(size_t pair, hostkit::Document document, double readSeconds, double runSeconds);
    // Whether the oldest write must be settled before a write of `document`
    // starts: the writes under way, or the memory they hold, are at the depth.
    bool full(const hostkit::Document& document) const;
    // Waits for the oldest write not yet settled and, when it succeeded, puts
    // its output in place; nothing when no write is pending.
    std::optional<Written> settle();
    bool writing() const { return !writes_.empty(); }
    // The pair of the oldest write not yet settled, when writing().
    size_t oldestWrite() const { return writes_.front().pair; }

private:
    struct Staged {
        Written written;
        std::optional<StagedFile> file;
    };
    struct PendingWrite {
        size_t pair;
        std::future<Staged> staged;
        uint64_t bytes;
    };

    void readAhead();
    bool writePending(size_t pair) const;
    std::future<ReadInput> startRead(size_t pair) const;

    FilePairs files_;
    ReadOptions readOptions_;
    WriteOptions writeOptions_;
    BatchDepth depth_;
    std::vector<std::optional<size_t>> writerOfInput_;  // the last pair before each whose output is its input
    std::deque<std::future<ReadInput>> reads_;          // the pairs before nextRead_, in order
    size_t nextRead_ = 0;                               // the first pair not yet being read
    size_t taken_ = 0;                                  // the pair taken last
    uint64_t largestInput_ = 0;  // the largest document read: what a read in flight will hold
    std::deque<PendingWrite> writes_;  // oldest first
    uint64_t writeBytes_ = 0;
};

}  // namespace kivo::filterhost
