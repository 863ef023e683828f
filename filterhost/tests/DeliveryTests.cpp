// What advanceState hands over: rectangles and plane ranges, padding outside
// the image, and the write-back of the output.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "run/Delivery.h"

namespace kivo::filterhost::test {
using namespace kivo::hostkit;
namespace {

// 5 columns by 4 rows with 3 planes. Rectangles in these tests are given as top, left, bottom,
// right, with bottom and right exclusive, so {0, 0, 4, 5} is the whole image.
Document sample() { return patternDocument(5, 4, 3, ColourSpace::RGB, false); }

// The planes of a pixel lie side by side, so column c, plane p is byte c * planes + p of its row.
uint8_t at(const Document& d, int r, int c, int p) { return d.row(r)[c * d.planes + p]; }

TEST(Delivery, RectangleWithAllPlanes) {
    Document document = sample();
    Delivery delivery;
    // Rows 1 and 2, columns 2 to 4: 3 columns x 3 planes = 9 bytes a row and 2 x 9 = 18 in all, so
    // rows follow each other without a gap.
    ASSERT_EQ(deliver(document, Rect16{1, 2, 3, 5}, 0, 2, 0, delivery), 0);
    EXPECT_EQ(delivery.rowBytes, 9);
    ASSERT_EQ(delivery.bytes.size(), 18u);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            for (int p = 0; p < 3; ++p) EXPECT_EQ(delivery.bytes[r * 9 + c * 3 + p], at(document, 1 + r, 2 + c, p));
}

TEST(Delivery, OnePlane) {
    Document document = sample();
    Delivery delivery;
    ASSERT_EQ(deliver(document, Rect16{0, 0, 4, 5}, 1, 1, 0, delivery), 0);
    EXPECT_EQ(delivery.rowBytes, 5);
    // With one plane a pixel is one byte: index 2 * 5 + 3 = 13 is row 2, column 3.
    EXPECT_EQ(delivery.bytes[2 * 5 + 3], at(document, 2, 3, 1));
}

struct Padding {
    const char* name;
    int16_t padding;
    uint8_t corner;  // the delivered byte at (-1, -1), plane 0
};

class PaddingTest : public ::testing::TestWithParam<Padding> {};

TEST_P(PaddingTest, OutsideTheImage) {
    Document document = sample();
    Delivery delivery;
    // One pixel more than the image on each side: 6 rows of 7 columns, 21 bytes a row. Byte 0 is
    // therefore padding, and byte 21 + 3 = 24, one row down and one pixel in, is the image's own
    // first pixel.
    ASSERT_EQ(deliver(document, Rect16{-1, -1, 5, 6}, 0, 2, GetParam().padding, delivery), 0);
    EXPECT_EQ(delivery.bytes[0], GetParam().corner);
    EXPECT_EQ(delivery.bytes[delivery.rowBytes + 3], at(document, 0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Requests, PaddingTest,
                         ::testing::Values(Padding{"White", 255, 255}, Padding{"Value", 17, 17},
                                           Padding{"EdgeReplication", kPaddingEdgeReplication, 0 /* (0,0,0) */},
                                           Padding{"NoneWanted", kPaddingNone, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Delivery, EdgeReplicationCopiesTheNearestPixel) {
    Document document = sample();
    Delivery delivery;
    // Of the 3 x 3 pixels asked for, just the first lies inside the image, at its last row and
    // column. The loop steps by 3 and so compares plane 0 of all nine.
    ASSERT_EQ(deliver(document, Rect16{3, 4, 6, 7}, 0, 2, kPaddingEdgeReplication, delivery), 0);
    // Rows 3..5, columns 4..6: everything is pixel (3, 4).
    for (size_t i = 0; i < delivery.bytes.size(); i += 3) EXPECT_EQ(delivery.bytes[i], at(document, 3, 4, 0));
}

TEST(Delivery, Refusals) {
    Document document = sample();
    Delivery delivery;
    EXPECT_EQ(deliver(document, Rect16{2, 0, 1, 5}, 0, 2, 0, delivery), kHostParameterError);  // inside out
    EXPECT_EQ(deliver(document, Rect16{0, 0, 4, 5}, 0, 3, 0, delivery), kHostParameterError);  // no plane 3
    EXPECT_EQ(deliver(document, Rect16{0, 0, 4, 5}, 2, 1, 0, delivery), kHostParameterError);
    // This padding value turns any part outside the image into a refusal; row -1 is enough, though
    // the rest of the rectangle fits.
    EXPECT_EQ(deliver(document, Rect16{-1, 0, 4, 5}, 0, 2, kPaddingErrorOutOfBounds, delivery), kHostParameterError);
    // An empty rectangle succeeds even with a plane 9 that does not exist. The delivery then has a
    // null data pointer, so a caller has to allow for null after a successful call.
    EXPECT_EQ(deliver(document, Rect16{0, 0, 0, 0}, 0, 9, 0, delivery), 0);  // empty: nothing to check
    EXPECT_TRUE(delivery.empty());
    EXPECT_EQ(delivery.data(), nullptr);
}

// A delivery keeps its storage from request to request; what a request
// does not copy from the image is still its padding, whatever the storage
// held before.
TEST(Delivery, KeptStorageIsRefilledWholly) {
    Document document = sample();
    Delivery delivery;
    ASSERT_EQ(deliver(document, Rect16{0, 0, 4, 5}, 0, 2, 0, delivery), 0);
    // 99 marks the old content; any byte the next request failed to set would show it.
    std::fill(delivery.bytes.begin(), delivery.bytes.end(), 99);
    const uint8_t* kept = delivery.bytes.data();
    // Rows -1 to 2 and columns -1 to 3 make 4 x 5 x 3 = 60 bytes, as many as the first request, so
    // the storage need not move. The corner must be 0 and not the 99 left there.
    ASSERT_EQ(deliver(document, Rect16{-1, -1, 3, 4}, 0, 2, kPaddingNone, delivery), 0);
    EXPECT_EQ(delivery.bytes.data(), kept);
    EXPECT_EQ(delivery.bytes[0], 0);
    EXPECT_EQ(delivery.bytes[delivery.rowBytes + 3], at(document, 0, 0, 0));
    // A refusal empties the delivery, so old bytes cannot pass for a result, but it does not give
    // the storage up: the next request finds it at the same address.
    EXPECT_EQ(deliver(document, Rect16{2, 0, 1, 5}, 0, 2, 0, delivery), kHostParameterError);
    EXPECT_TRUE(delivery.empty());
    ASSERT_EQ(deliver(document, Rect16{0, 0, 4, 5}, 0, 2, 0, delivery), 0);
    EXPECT_EQ(delivery.bytes.data(), kept);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(delivery.bytes[p], at(document, 0, 0, p));
}

TEST(Commit, WritesBackOnlyInsideTheImageAndTheDeliveredPlanes) {
    Document document = sample();
    Document original = document;
    Delivery delivery;
    // Plane 1 of 3 rows by 5 columns, 15 bytes, of which just rows 0 and 1 in columns 3 and 4 lie
    // in the image. Overwriting all 15 shows that commit drops the other 11.
    ASSERT_EQ(deliver(document, Rect16{-1, 3, 2, 8}, 1, 1, 0, delivery), 0);
    std::fill(delivery.bytes.begin(), delivery.bytes.end(), 222);
    commit(delivery, document);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            for (int p = 0; p < 3; ++p) {
                bool written = r < 2 && c >= 3 && p == 1;
                EXPECT_EQ(at(document, r, c, p), written ? 222 : at(original, r, c, p)) << r << "," << c << "," << p;
            }
}

TEST(Commit, RectangleWhollyOutsideWritesNothing) {
    Document document = sample();
    Document original = document;
    Delivery delivery;
    // Columns 10 and 11 of a 5-column image: the request succeeds with nothing but padding, and
    // none of it may find its way back into the image.
    ASSERT_EQ(deliver(document, Rect16{0, 10, 2, 12}, 0, 2, 0, delivery), 0);
    commit(delivery, document);
    EXPECT_EQ(document.pixels, original.pixels);
}

// Input and output in one pass, and a write-back with the next input in one
// pass, leave the same bytes as the calls one after another: the same area,
// the same area with other planes or padding, other areas, areas leaving the
// image, and refusals of either request.
TEST(Delivery, CombinedPassesGiveTheBytesOfSeparateOnes) {
    struct Case {
        const char* name;
        DeliveryRequest in, out;
    };
    const Case cases[] = {
        {"the same area", {{0, 0, 4, 5}, 0, 2, 0}, {{0, 0, 4, 5}, 0, 2, 0}},
        {"the same area, other planes", {{1, 1, 3, 4}, 1, 1, 0}, {{1, 1, 3, 4}, 0, 2, 0}},
        {"other areas", {{0, 0, 2, 5}, 0, 2, 0}, {{2, 0, 4, 5}, 0, 2, 0}},
        {"leaving the image, replicated", {{-1, -1, 5, 6}, 0, 2, kPaddingEdgeReplication}, {{-1, -1, 5, 6}, 0, 2, 77}},
        {"input refused", {{-1, 0, 4, 5}, 0, 2, kPaddingErrorOutOfBounds}, {{0, 0, 4, 5}, 0, 2, 0}},
        {"output refused", {{0, 0, 4, 5}, 0, 2, 0}, {{0, 0, 4, 5}, 0, 3, 0}},
        {"empty input", {{0, 0, 0, 0}, 0, 2, 0}, {{0, 0, 4, 5}, 0, 2, 0}},
    };
    // The values climb by 7 and wrap at 256, so neighbouring bytes differ and one written to the
    // wrong place is noticed, which a constant fill would hide.
    auto fill = [](Delivery& delivery, uint8_t seed) {
        for (size_t i = 0; i < delivery.bytes.size(); ++i) delivery.bytes[i] = static_cast<uint8_t>(seed + i * 7);
    };
    const Document original = sample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto deliverOne = [](const Document& document, const DeliveryRequest& request, Delivery& delivery) {
            return deliver(document, request.rect, request.loPlane, request.hiPlane, request.padding, delivery);
        };
        Delivery input, output, expectedInput, expectedOutput;
        // The input is tried first and the output only if that succeeded, so the first refusal is
        // the result deliverBoth must return. After a refusal the bytes are not compared.
        int16_t expected = deliverOne(original, c.in, expectedInput);
        if (expected == 0) expected = deliverOne(original, c.out, expectedOutput);
        const int16_t both = deliverBoth(original, c.in, input, c.out, output);
        EXPECT_EQ(both, expected);
        if (expected == 0) {
            EXPECT_EQ(input.bytes, expectedInput.bytes);
            EXPECT_EQ(output.bytes, expectedOutput.bytes);
        }

        // The output as a filter left it, written back before its area is delivered again.
        Delivery written;
        // A refused output leaves nothing to write back, so that case ends here. The case with a
        // refused input goes on.
        if (deliverOne(original, c.out, written) != 0) continue;
        fill(written, 31);
        Document document = original, expectedDocument = original;
        commit(written, expectedDocument);
        Delivery again, expectedAgain;
        // The input is taken from the document after the write-back, so commitAndDeliver must hand
        // over the filter's new bytes wherever the two areas overlap, not those from before.
        const int16_t separate = deliverOne(expectedDocument, c.in, expectedAgain);
        EXPECT_EQ(commitAndDeliver(written, document, c.in, again), separate);
        // Checked even when the next input is refused: the refusal must not cost the write-back
        // that came before it.
        EXPECT_EQ(document.pixels, expectedDocument.pixels);
        if (separate == 0) {
            EXPECT_EQ(again.bytes, expectedAgain.bytes);
        }
    }
}

}  // namespace
}  // namespace kivo::filterhost::test
