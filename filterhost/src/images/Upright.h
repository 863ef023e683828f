// Photos turned as their orientation says they are to be shown.
#pragma once

#include "document/Document.h"

namespace kivo::filterhost {

using hostkit::Document;

// The document as a viewer shows it: its pixels mirrored and turned for
// orientations 2 to 8 (as EXIF and TIFF number them), orientation 1 and the
// EXIF block made to agree.
Document turnedUpright(const Document& stored);

}  // namespace kivo::filterhost
