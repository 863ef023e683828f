// The files of a batch several pairs deep: each pair gets its own input in
// order, whatever fails around it; outputs appear only as they are settled,
// oldest first; an input that an earlier pair writes is read after that write.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "cli/BatchFiles.h"
#include "images/ImageFile.h"

namespace kivo::filterhost::test {
using namespace kivo::hostkit;
namespace {

constexpr uint64_t kAmple = uint64_t{1} << 30;

// Pair k's image is k + 8 pixels wide, so that a document shows whose it is.
Document imageOf(size_t pair) { return patternDocument(static_cast<int32_t>(pair) + 8, 6, 3, ColourSpace::RGB, false); }

struct DepthCase {
    const char* name;
    BatchDepth depth;
};

void PrintTo(const DepthCase& depth, std::ostream* out) { *out << depth.name; }

class BatchFilesTest : public ::testing::TestWithParam<DepthCase> {};

// Pairs 2 and 4 cannot be read while the pairs around them are read ahead;
// every other pair gets its own image, and its output once settled.
TEST_P(BatchFilesTest, EveryPairGetsItsOwnInputAndOutputWhateverFailsAroundIt) {
    ScratchFolder in, out;
    FilePairs pairs;
    for (size_t k = 0; k < 7; ++k) {
        const std::string input = in.path("in" + std::to_string(k) + ".png");
        if (k == 4)
            writeBytes(input, {'n', 'o', 't'});
        else if (k != 2)
            writeImageFile(input, imageOf(k), {});
        pairs.emplace_back(input, out.path("out" + std::to_string(k) + ".png"));
    }
    BatchFiles files(pairs, {}, {}, GetParam().depth);
    std::vector<std::string> settled;
    for (size_t k = 0; k < pairs.size(); ++k) {
        ReadInput read = files.take(k);
        ASSERT_EQ(read.error.has_value(), k == 2 || k == 4) << k;
        if (read.error) {
            EXPECT_EQ(read.error->rfind(pairs[k].first + ": ", 0), 0u) << *read.error;
            continue;
        }
        EXPECT_EQ(read.document.pixels, imageOf(k).pixels) << k;
        while (files.full(read.document)) settled.push_back(files.settle()->output);
        files.write(k, std::move(read.document), 0, 0);
    }
    while (files.writing()) {
        std::optional<BatchFiles::Written> written = files.settle();
        EXPECT_FALSE(written->error) << *written->error;
        settled.push_back(written->output);
    }
    const std::vector<std::string> expected = {pairs[0].second, pairs[1].second, pairs[3].second, pairs[5].second,
                                               pairs[6].second};
    EXPECT_EQ(settled, expected);
    for (size_t k : {0, 1, 3, 5, 6}) EXPECT_EQ(readImageFile(pairs[k].second).pixels, imageOf(k).pixels) << k;
}

// A failed write is told first, while the writes after it are staged; those
// never settled leave nothing behind, not even their temporary files.
TEST_P(BatchFilesTest, WritesNotSettledAfterAFailedOneLeaveNothing) {
    ScratchFolder in, out;
    const FilePairs pairs = {{in.path("a.png"), out.path("absent/a.png")},
                             {in.path("b.png"), out.path("b.png")},
                             {in.path("c.png"), out.path("c.png")}};
    for (size_t k = 0; k < pairs.size(); ++k) writeImageFile(pairs[k].first, imageOf(k), {});
    {
        BatchFiles files(pairs, {}, {}, GetParam().depth);
        std::optional<BatchFiles::Written> failed;
        for (size_t k = 0; k < pairs.size() && !failed; ++k) {
            ReadInput read = files.take(k);
            if (files.full(read.document))
                failed = files.settle();  // the batch stops at the failed write
            else
                files.write(k, std::move(read.document), 0, 0);
        }
        if (!failed) failed = files.settle();
        ASSERT_TRUE(failed && failed->error);
        EXPECT_EQ(failed->output, pairs[0].second);
        EXPECT_NE(failed->error->find(pairs[0].second + ": "), std::string::npos) << *failed->error;
    }
    EXPECT_TRUE(out.names().empty());
}

// a -> b, then b -> c: the second pair reads what the first wrote, not the
// b that was there before, however deep the batch reads ahead.
TEST_P(BatchFilesTest, AnInputThatAnEarlierPairWritesIsReadAfterThatWrite) {
    ScratchFolder folder;
    const FilePairs pairs = {{folder.path("a.png"), folder.path("b.png")},
                             {folder.path("./b.png"), folder.path("c.png")}};
    writeImageFile(pairs[0].first, imageOf(0), {});
    writeImageFile(pairs[0].second, imageOf(1), {});  // the b before the batch
    BatchFiles files(pairs, {}, {}, GetParam().depth);
    ReadInput first = files.take(0);
    EXPECT_FALSE(files.readsPendingOutput(1));
    files.write(0, std::move(first.document), 0, 0);
    EXPECT_TRUE(files.readsPendingOutput(1));
    ASSERT_FALSE(files.settle()->error);
    EXPECT_FALSE(files.readsPendingOutput(1));
    ReadInput second = files.take(1);
    ASSERT_FALSE(second.error) << *second.error;
    EXPECT_EQ(second.document.pixels, imageOf(0).pixels);
}

INSTANTIATE_TEST_SUITE_P(Depths, BatchFilesTest,
                         ::testing::Values(DepthCase{"OneAtATime", {1, 1, kAmple}},
                                           DepthCase{"ThreeDeep", {3, 3, kAmple}},
                                           DepthCase{"DeeperThanTheBatch", {9, 9, kAmple}},
                                           // Memory for less than one image: nothing read ahead, one write at a time.
                                           DepthCase{"MemoryForLessThanOneImage", {4, 4, 100}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kivo::filterhost::test
