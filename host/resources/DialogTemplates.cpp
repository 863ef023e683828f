// The filter's dialogs and menu: the main dialog with its preview frame,
// zoom controls and effect combo (the effect panels are placed below the
// marker 1042), the stack window, the about box, and the main dialog's menu.
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Messages.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceRecords.h"

namespace kivo::filter {

namespace {

using ui::WindowKind;

constexpr DialogItemTemplate item(WindowKind kind, uint32_t style, int32_t id, int16_t x, int16_t y, int16_t width,
                                  int16_t height, const char* text = "", int32_t imageId = 0) {
    return {static_cast<uint32_t>(kind), style, id, x, y, width, height, text, imageId};
}

constexpr const char* kFontName = "MS Sans Serif";
constexpr int16_t kFontSize = 8;

// Four items start hidden: the preview frame, the label and combo of the selected effect, and the
// panel marker. The combo reaches down to 151 + 85 = 236, beyond the dialog's height of 172,
// because a combo box's height includes its dropped list.
const DialogItemTemplate kMainDialogItems[] = {
    item(WindowKind::pushButton, ui::kControlDefault, ui::kIdOk, 172, 3, 43, 14, "OK"),
    item(WindowKind::pushButton, 0, ui::kIdCancel, 172, 24, 43, 14, "Cancel"),
    item(WindowKind::staticText, ui::kControlSunken | ui::kControlHidden, kPreviewFrame, 3, 3, 157, 137),
    item(WindowKind::staticText, ui::kControlCentred, kZoomText, 70, 145, 24, 8),
    item(WindowKind::pushButton, 0, kZoomInButton, 70, 155, 10, 9, "+"),
    item(WindowKind::pushButton, 0, kZoomOutButton, 84, 155, 10, 9, "-"),
    item(WindowKind::staticText, ui::kControlHidden, kSelectedEffectLabel, 160, 140, 55, 8, "Selected Effect"),
    item(WindowKind::comboBox, ui::kControlVerticalScroll | ui::kControlHidden, kSelectedEffectCombo, 140, 151, 75, 85),
    item(WindowKind::staticText, ui::kControlBlackFrame | ui::kControlHidden, kPanelOriginMarker, 3, 164, 212, 5),
};

constexpr uint32_t kListStyle =
    ui::kControlNotify | ui::kControlVerticalScroll | ui::kControlBorder;

// Only the list of available effects is sorted. The current Stack's list must not be, or its rows
// could no longer follow the order of the effects.
const DialogItemTemplate kStackWindowItems[] = {
    item(WindowKind::staticText, ui::kControlCentred, kAvailableEffectsLabel, 5, 5, 66, 8, "Available Effects"),
    item(WindowKind::listBox, kListStyle | ui::kControlSorted, kAvailableEffectsList, 5, 13, 66, 71),
    item(WindowKind::staticText, ui::kControlCentred, kCurrentStackLabel, 122, 5, 66, 8, "Current Stack"),
    item(WindowKind::listBox, kListStyle, kCurrentStackList, 122, 13, 66, 71),
    item(WindowKind::pushButton, ui::kControlDefault, kAddButton, 76, 21, 41, 15, "Add >>"),
    item(WindowKind::pushButton, 0, kInsertButton, 76, 41, 41, 14, "Insert >>"),
    item(WindowKind::pushButton, 0, kRemoveButton, 76, 61, 41, 15, "<< Remove"),
    item(WindowKind::pushButton, ui::kControlDefault, kLoadStackButton, 195, 21, 42, 15, "Load Stack"),
    item(WindowKind::pushButton, ui::kControlDefault, kSaveStackButton, 195, 40, 42, 15, "Save Stack"),
    item(WindowKind::pushButton, ui::kControlDefault, kClearStackButton, 195, 61, 42, 15, "Clear Stack"),
};

// The picture fills the box above the product line; bitmap 174 is drawn
// for exactly this size in pixels.
const DialogItemTemplate kAboutBoxItems[] = {
    item(WindowKind::picture, 0, kAboutPicture, 7, 6, 200, 108, "", kAboutBitmapId),
    item(WindowKind::staticText, ui::kControlCentred, kAboutProductLine, 7, 120, 200, 10, "Kivo.Pro 3.0"),
};

// Takes the length from the array's type, so the item counts below follow when a row is added; a
// pointer in place of the array does not compile.
template <size_t N>
constexpr uint32_t countOf(const DialogItemTemplate (&)[N]) {
    return N;
}

// The wording fits the state initialiseGlobals sets, with the stack window and all panels shown:
// each text names the change a choice would make.
const MenuItemTemplate kEffectsMenu[] = {{kMenuStackWindow, "Hide The Stack Window"},
                                         {kMenuDisplayMode, "Show Selected Effect Only"}};
const MenuItemTemplate kOptionsMenu[] = {{kMenuMemoryWarnings, "Hide Memory Warning"}};
// The keys in brackets are only part of the label, since an item holds just an id and a text;
// changing them here rebinds nothing.
const MenuItemTemplate kEditMenu[] = {{kMenuUndo, "Undo (Ctrl+Z)"}, {kMenuRedo, "Redo (Ctrl+Shift+Z)"}};
const MenuItemTemplate kViewMenu[] = {{kMenuFitImage, "Fit The Image (Ctrl+0, double-click)"},
                                      {kMenuActualSize, "Actual Size, 100 % (Ctrl+1, double-click)"}};
// These counts are written by hand and must match the arrays: one too high reads past the end, one
// too low loses the last item.
const MenuPopupTemplate kMainMenuPopups[] = {
    {"Effects", 2, kEffectsMenu}, {"Options", 1, kOptionsMenu}, {"Edit", 2, kEditMenu}, {"View", 2, kViewMenu}};

}  // namespace

const DialogTemplate kMainDialogTemplate = {
    ui::kStylePopup | ui::kStyleCaption | ui::kStyleSystemMenu | ui::kStyleModalFrame,
    0, 0, 225, 172, "Kivo.Pro 3", kFontName, kFontSize, kMainMenuId, countOf(kMainDialogItems), kMainDialogItems};

// The size follows from the items plus a margin of 5: 195 + 42 + 5 = 242 across and 13 + 71 + 5 =
// 89 down.
const DialogTemplate kStackWindowTemplate = {
    ui::kStylePopup | ui::kStyleToolWindow | ui::kStyleCaption | ui::kStyleModalFrame | ui::kStyleVisible,
    0, 0, 242, 89, "Custom", kFontName, kFontSize, 0, countOf(kStackWindowItems), kStackWindowItems};

// The margin is 7: 7 + 200 + 7 = 214 across and 120 + 10 + 7 = 137 down. The picture's 200 by 108
// units match the bitmap's 300 by 175 pixels only with this font, since the font sets the size of
// a unit.
const DialogTemplate kAboutBoxTemplate = {ui::kStylePopup, 0, 0, 214, 137, "", kFontName, kFontSize, 0,
                                          countOf(kAboutBoxItems), kAboutBoxItems};

// The 4 is the number of popups above and must change with them.
const MenuTemplate kMainMenuTemplate = {4, kMainMenuPopups};

}  // namespace kivo::filter
