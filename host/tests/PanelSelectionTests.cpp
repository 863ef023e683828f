// The selected-only mode's selection follows its effect when the Stack is
// reordered: the effect at from moves in front of the effect at to.
#include <gtest/gtest.h>

#include "ui/EffectPanels.h"

namespace kivo::testing {
namespace {

TEST(PanelSelection, FollowsTheSelectedEffectThroughAMove) {
    struct Case {
        int32_t selected, from, to, expected;
    };
    const Case cases[] = {
        {2, 2, 0, 0},  // the selected effect moves up
        {2, 2, 5, 4},  // ... and down (in front of 5: it lands at 4)
        {2, 0, 1, 2},  // an effect above it moves, staying above
        {2, 0, 2, 2},
        {2, 0, 4, 1},  // an effect above it moves below it
        {2, 4, 1, 3},  // an effect below it moves above it
        {2, 4, 2, 3},
        {2, 3, 5, 2},  // below it, and staying below
    };
    for (const Case& c : cases)
        EXPECT_EQ(filter::selectionAfterMove(c.selected, c.from, c.to), c.expected)
            << c.selected << " " << c.from << " " << c.to;
}

}  // namespace
}  // namespace kivo::testing
