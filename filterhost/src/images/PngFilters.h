// What the PNG writer and decoder share of PNG's row filters.
#pragma once

#include <cstdlib>

namespace kivo::filterhost {

// The Paeth predictor of a byte from its left, above and upper-left
// neighbours, without branches, which photographs would mispredict.
inline int paethPredictor(int left, int above, int upperLeft) {
    int toLeft = std::abs(above - upperLeft), toAbove = std::abs(left - upperLeft),
        toUpperLeft = std::abs(left + above - 2 * upperLeft);
    int notLeft = toAbove <= toUpperLeft ? above : upperLeft;
    return toLeft <= toAbove && toLeft <= toUpperLeft ? left : notLeft;
}

}  // namespace kivo::filterhost
