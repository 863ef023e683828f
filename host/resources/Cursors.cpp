// The two cursors of the preview: an open hand while the pointer is over
// it and a closed hand while it is dragged. 32 x 32, the hot spot in the palm.
#include "resources/ResourceRecords.h"

namespace kivo::filter {

namespace {

// Both drawings must have this many rows of this many characters; the arrays are not sized by it,
// so a missing row or a short string is not caught when compiling.
constexpr int32_t kCursorSize = 32;
// Used for both the column and the row. Counted from 0, row 15 is where the fingers join the palm
// in both drawings, and column 15 is the line between the second and third finger.
constexpr int32_t kHotSpot = 15;

// In each row # draws the outline, - fills the hand and a space lies outside it. Counted from 0,
// the fingers start at row 2 and the thumb stands apart at the left from row 12.
const char* const kOpenHandRows[] = {
    "                                ",
    "                                ",
    "            ###                 ",
    "            #-# ###             ",
    "            #-# #-#             ",
    "        ### #-# #-#             ",
    "        #-# #-# #-# ###         ",
    "        #-# #-# #-# #-#         ",
    "        #-# #-# #-# #-#         ",
    "        #-# #-# #-# #-#         ",
    "        #-# #-# #-# #-#         ",
    "        #-# #-# #-# #-#         ",
    "   ###  #-# #-# #-# #-#         ",
    "   #-#  #-# #-# #-# #-#         ",
    "   #--# #-# #-# #-# #-#         ",
    "    #--#---#---#---#---#        ",
    "    #------------------#        ",
    "     #-----------------#        ",
    "      #----------------#        ",
    "      #----------------#        ",
    "       #---------------#        ",
    "        #--------------#        ",
    "        #--------------#        ",
    "         #------------#         ",
    "          #----------#          ",
    "           #--------#           ",
    "            ########            ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

// The fingers are folded, so the drawing starts at row 10 instead of 2. Rows 20 to 26 are the same
// as in the open hand; keep them so, or the palm jumps when one cursor replaces the other.
const char* const kClosedHandRows[] = {
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "            ### ###             ",
    "        ### #-# #-# ###         ",
    "        #-# #-# #-# #-#         ",
    "        #-# #-# #-# #-#         ",
    "        #-# #-# #-# #-#         ",
    "     ###---#---#---#---#        ",
    "     #-----------------#        ",
    "     #-----------------#        ",
    "      #----------------#        ",
    "       #---------------#        ",
    "       #---------------#        ",
    "        #--------------#        ",
    "        #--------------#        ",
    "         #------------#         ",
    "          #----------#          ",
    "           #--------#           ",
    "            ########            ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

}  // namespace

// Both cursors share one hot spot, so the point under the pointer does not shift when one replaces
// the other.
const CursorResource kOpenHandCursor = {kCursorSize, kCursorSize, kHotSpot, kHotSpot, kOpenHandRows};
const CursorResource kClosedHandCursor = {kCursorSize, kCursorSize, kHotSpot, kHotSpot, kClosedHandRows};

}  // namespace kivo::filter
