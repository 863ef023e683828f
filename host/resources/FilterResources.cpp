// The filter library's resource table: everything a host or the windowing
// layer looks up in the filter by (type, id).
#include <iterator>

#include "resources/ResourceIds.h"
#include "resources/ResourceRecords.h"

namespace {

using namespace kivo::filter;
namespace res = kivo::resources;

const ResourceEntry kEntries[] = {
    {res::kTypePropertyList, kPropertyListId, &kPropertyList},
    {res::kTypeTerminology, kTerminologyId, &kTerminology},
    {res::kTypeDialog, kMainDialogId, &kMainDialogTemplate},
    {res::kTypeDialog, kAboutBoxId, &kAboutBoxTemplate},
    {res::kTypeDialog, kStackWindowId, &kStackWindowTemplate},
    {res::kTypeMenu, kMainMenuId, &kMainMenuTemplate},
    {res::kTypeCursor, kOpenHandCursorId, &kOpenHandCursor},
    {res::kTypeCursor, kClosedHandCursorId, &kClosedHandCursor},
    {res::kTypeBitmap, kAboutBitmapId, &kAboutBitmap},
};

}  // namespace

KIVO_RESOURCE_TABLE = {std::size(kEntries), kEntries};
