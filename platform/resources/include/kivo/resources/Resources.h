// Resource tables carried inside a shared library or the host program: the
// stand-in for a resource section. A library exports one constant table under
// the symbol kivoResourceTable; a resource is found by (library, type, id).
#pragma once

#include <cstdint>
#include <string>

#include "kivo/pluginapi/PluginApi.h"

extern "C" {

// One resource: its type code, numeric id, and a pointer to its typed record.
struct ResourceEntry {
    uint32_t type;
    int32_t id;
    const void* data;
};

struct ResourceTable {
    uint32_t count;
    const ResourceEntry* entries;
};

// Version information: key/value strings such as "InternalName".
struct VersionString {
    const char* key;
    const char* value;
};
struct VersionInfo {
    uint32_t count;
    const VersionString* strings;
};

// Property list: what a host reads to list a filter without running it.
// Data of a string property is length-prefixed (first byte the length).
struct Property {
    uint32_t vendor;
    uint32_t key;
    int32_t id;
    uint32_t length;
    const void* data;
};
struct PropertyList {
    int32_t version;
    uint32_t count;
    const Property* properties;
};

// Dialog template: the window and its controls, positions and sizes in
// dialog units. Kinds and style bits are those of the windowing layer
// (kivo/ui/Dialog.h); a control without an id has id -1.
struct DialogItemTemplate {
    uint32_t kind;
    uint32_t style;
    int32_t id;
    int16_t x, y, width, height;
    const char* text;
    int32_t imageId;  // bitmap resource of a picture control, else 0
};
struct DialogTemplate {
    uint32_t style;
    int16_t x, y, width, height;
    const char* caption;
    const char* fontName;
    int16_t fontSize;
    int32_t menuId;  // menu resource shown in the dialog's menu bar, or 0
    uint32_t itemCount;
    const DialogItemTemplate* items;
};

// Effect description: an effect of a module with its parameters, what a host
// reads to list effects without creating one. The module builds its effects
// from the same records: their names, settings texts, defaults and panel
// bindings. Keyed by the effect's dialog id; a module lists them in the
// order it registers its effects.
enum class ParameterCodec : uint8_t {
    number,  // the int32 value written with "%u"
    byte,    // the low 8 bits, for letters and small numbers
};
enum class ParameterControl : uint8_t {
    none,             // no control of its own (a mode the effect's panel sets)
    slider,           // trackbar, edit and up-down (upDown -1: none)
    kindCombo,        // combo of "Both", "Light", "Dark" ('m', 'o', 'c'), its id in `combo`
    filterTypeCombo,  // a tone effect's "Filter type" combo of its own letters
    itemCombo,        // a combo whose items stand for the values, the effect's own
};
enum class SliderMapping : uint8_t {
    area,      // logarithmic over 0 … the filter area; range half the channel width
    areaPair,  // logarithmic over 0 … the filter area; range 0 … 100
    linear,    // the thumb at the value rounded toward zero to a multiple of 4
    exact,     // the thumb at the value itself
};
// Written with designated initializers: what is left out is 0 or none.
struct ParameterDescription {
    const char* name = nullptr;     // the effect's field, e.g. "smallArea"
    const char* meaning = nullptr;  // e.g. "largest detail of the small pass, in pixels"
    ParameterCodec codec = ParameterCodec::number;
    const char* letters = nullptr;  // a letter parameter's letters, "x=meaning" joined by ", "; else null
    int32_t lower = 0, upper = 0;   // the panel's bounds; upper kFilterAreaBound stands for the filter area
    int32_t defaultValue = 0;       // or, where defaultShare is above 0, that share of the filter area (truncated)
    double defaultShare = 0;
    ParameterControl control = ParameterControl::none;
    SliderMapping mapping = SliderMapping::exact;
    int32_t trackbar = 0, edit = 0, upDown = 0, combo = 0;
};
struct EffectDescription {
    const char* name;
    int16_t dialogId;
    uint32_t parameterCount;  // in settings order
    const ParameterDescription* parameters;
};

// Menu: a bar of popups, each a list of command items.
struct MenuItemTemplate {
    int32_t id;
    const char* text;
};
struct MenuPopupTemplate {
    const char* text;
    uint32_t itemCount;
    const MenuItemTemplate* items;
};
struct MenuTemplate {
    uint32_t popupCount;
    const MenuPopupTemplate* popups;
};

// Bitmap: width × height pixels, row after row, each 0xAARRGGBB.
struct BitmapResource {
    int32_t width, height;
    const uint32_t* pixels;
};

// Cursor: rows of characters, '#' black, '-' white, anything else
// transparent; the hot spot is the pixel the pointer position names.
struct CursorResource {
    int32_t width, height;
    int32_t hotX, hotY;
    const char* const* rows;
};
}

namespace kivo::resources {

inline constexpr const char* kTableSymbol = "kivoResourceTable";

inline constexpr uint32_t kTypeVersion = KIVO_FOURCC('v', 'e', 'r', 's');
inline constexpr uint32_t kTypePropertyList = KIVO_FOURCC('P', 'i', 'P', 'L');
inline constexpr uint32_t kTypeTerminology = KIVO_FOURCC('a', 'e', 't', 'e');
inline constexpr uint32_t kTypeDialog = KIVO_FOURCC('D', 'L', 'O', 'G');
inline constexpr uint32_t kTypeMenu = KIVO_FOURCC('M', 'E', 'N', 'U');
inline constexpr uint32_t kTypeCursor = KIVO_FOURCC('C', 'U', 'R', 'S');
inline constexpr uint32_t kTypeBitmap = KIVO_FOURCC('B', 'M', 'A', 'P');
inline constexpr uint32_t kTypeEffect = KIVO_FOURCC('E', 'F', 'C', 'T');
// An upper bound that stands for the filter area (width × height).
inline constexpr int32_t kFilterAreaBound = -1;

inline constexpr int32_t kVersionInfoId = 1;

// The resource table of a loaded library (from the system layer's
// loadLibrary), or of the main program when library is null; null if it has
// none, or one whose entries reach outside the library.
const ResourceTable* resourceTable(void* library);

// The record of resource (type, id) in library, or null.
const void* findResource(void* library, uint32_t type, int32_t id);

// A value of a version-information record, or "" when absent.
std::string versionString(const VersionInfo& info, const std::string& key);

// The first property of the list with this vendor and key, or null.
const Property* findProperty(const PropertyList& list, uint32_t vendor, uint32_t key);

// The text of a length-prefixed string property.
std::string propertyText(const Property& property);

// A parameter's default and upper bound for a filter area of width × height.
int32_t parameterDefault(const ParameterDescription& parameter, int32_t filterArea);
int32_t parameterUpper(const ParameterDescription& parameter, int32_t filterArea);
// The settings text: each value with "%u", followed by "," or, for the last, ";".
void appendSettingsValue(std::string& settings, uint32_t value, bool last);
// The settings text of an effect's defaults (empty without parameters).
std::string defaultSettings(const EffectDescription& effect, int32_t filterArea);

}  // namespace kivo::resources

// Declares the table of this library; the definition lists its entries.
// The table sits in a section of its own, as a resource section would. Every
// library has its table under the same name, and the host program's is in the
// global scope where the others meet it; outside the data section
// AddressSanitizer does not take the pair for a one-definition violation.
#define KIVO_RESOURCE_TABLE                                                               \
    extern "C" __attribute__((visibility("default"), section("kivo_resources"))) const ResourceTable \
        kivoResourceTable
