// A GIMP drawable as the document the filter works on, and back.
//
// The filter takes 8-bit samples, so every precision is read as 8-bit
// gamma-encoded samples in the drawable's own colour space (no conversion to
// another space) and GIMP converts the result back to the drawable's
// precision. Grey drawables are delivered as RGB (the grey plane three
// times) and their result is turned back into grey by its luminance. The
// alpha channel is the document's transparency plane.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document/Document.h"
#include "kivo/pluginapi/PluginApi.h"

namespace kivo::gimp {

// The whole drawable, or why it cannot be a document (too large).
std::optional<std::string> readDrawable(int32_t drawable, hostkit::Document& document);

// The rectangle of document written into the drawable's shadow buffer.
void writeShadow(int32_t drawable, const hostkit::Document& document, const Rect16& rect);

}  // namespace kivo::gimp
