// The records of the filter's resource table, defined beside their kind.
#pragma once

#include "kivo/resources/Resources.h"
#include "kivo/resources/Terminology.h"

namespace kivo::filter {

extern const PropertyList kPropertyList;
extern const Terminology kTerminology;
extern const DialogTemplate kMainDialogTemplate;
extern const DialogTemplate kAboutBoxTemplate;
extern const DialogTemplate kStackWindowTemplate;
extern const MenuTemplate kMainMenuTemplate;
extern const CursorResource kOpenHandCursor;
extern const CursorResource kClosedHandCursor;
extern const BitmapResource kAboutBitmap;

}  // namespace kivo::filter
