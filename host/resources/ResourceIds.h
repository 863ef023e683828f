// The ids of the filter's own resources and of the controls and menu items
// in its dialogs: the dialog code and the resource tables meet here.
#pragma once

#include <cstdint>

namespace kivo::filter {

// Resources of the filter library.
inline constexpr int32_t kMainDialogId = 101;
inline constexpr int32_t kAboutBoxId = 105;
inline constexpr int32_t kStackWindowId = 121;
inline constexpr int32_t kMainMenuId = 124;
inline constexpr int32_t kAboutBitmapId = 174;
inline constexpr int32_t kOpenHandCursorId = 200;    // over the preview
inline constexpr int32_t kClosedHandCursorId = 204;  // while dragging the preview
inline constexpr int32_t kPropertyListId = 16000;
inline constexpr int32_t kTerminologyId = 16000;

// Main dialog (101). OK and Cancel are the standard ids 1 and 2.
enum MainDialogControl : int32_t {
    kZoomInButton = 1000,
    kZoomOutButton = 1001,
    kPreviewFrame = 1003,
    kZoomText = 1004,
    kSelectedEffectLabel = 1006,
    kSelectedEffectCombo = 1034,
    kPanelOriginMarker = 1042,
};

// Menu 124.
enum MainMenuItem : int32_t {
    kMenuStackWindow = 40001,
    kMenuDisplayMode = 40002,
    kMenuMemoryWarnings = 40003,
    kMenuUndo = 40004,
    kMenuRedo = 40005,
    kMenuFitImage = 40006,
    kMenuActualSize = 40007,
};

// Stack window (121).
enum StackWindowControl : int32_t {
    kAvailableEffectsList = 1072,
    kCurrentStackList = 1073,
    kAvailableEffectsLabel = 1074,
    kCurrentStackLabel = 1075,
    kAddButton = 1076,
    kRemoveButton = 1077,
    kInsertButton = 1082,
    kLoadStackButton = 1084,
    kSaveStackButton = 1085,
    kClearStackButton = 1086,
};

// About box (105).
enum AboutBoxControl : int32_t {
    kAboutPicture = 1100,
    kAboutProductLine = 1101,
};

}  // namespace kivo::filter
