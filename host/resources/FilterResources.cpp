// What the host reads of the filter before running it: the property list
// (kind, menu name and category, interface version, entry point, modes,
// enabling expression, filter case information).
#include "kivo/resources/Resources.h"

namespace {

constexpr uint32_t kVendor = KIVO_HOST_SIGNATURE_8BIM;
constexpr int32_t kPropertyListId = 16000;

constexpr uint32_t kKind = KIVO_FOURCC('8', 'B', 'F', 'M');  // a filter
constexpr unsigned char kMenuName[] = "\x0c" "Kivo.Stack...";
constexpr unsigned char kCategory[] = "\x08" "Kivo.Pro";
constexpr uint16_t kInterfaceVersion[] = {0, 4};  // minor 0, major 4
constexpr char kEntryPoint[] = "PluginMain";
// Supported modes, one flag bit per mode from grey scale on: grey, RGB,
// CMYK, HSL, HSB, multichannel, duotone, Lab (not bitmap, not indexed).
constexpr uint16_t kSupportedModes = 0x3FFA;
constexpr char kEnableExpression[] =
    "in (PSHOP_ImageMode, GrayScaleMode, RGBMode,CMYKMode, HSLMode, HSBMode, MultichannelMode,DuotoneMode, LabMode)";
// Seven filter cases, each: input handling, output handling, flags, flags.
constexpr unsigned char kFilterCases[7][4] = {{4, 4, 7, 0}, {4, 4, 7, 0}, {4, 4, 7, 0}, {4, 4, 7, 0},
                                               {4, 4, 7, 0}, {4, 4, 7, 0}, {4, 4, 7, 0}};
constexpr char kTerminologyScope[] = "Tamrel Kivo.Stack";

struct HasTerminology {
    int32_t version;
    uint32_t classId;
    uint32_t eventId;
    int16_t terminologyId;
    char scope[sizeof(kTerminologyScope)];
};
constexpr HasTerminology kHasTerminology = {0, KIVO_FOURCC('s', 'd', 'K', '1'), KIVO_FOURCC('s', 'd', 'K', '1'),
                                            16000, "Tamrel Kivo.Stack"};

const Property kProperties[] = {
    {kVendor, KIVO_FOURCC('k', 'i', 'n', 'd'), 0, sizeof(kKind), &kKind},
    {kVendor, KIVO_FOURCC('n', 'a', 'm', 'e'), 0, sizeof(kMenuName) - 1, kMenuName},
    {kVendor, KIVO_FOURCC('c', 'a', 't', 'g'), 0, sizeof(kCategory) - 1, kCategory},
    {kVendor, KIVO_FOURCC('v', 'e', 'r', 's'), 0, sizeof(kInterfaceVersion), kInterfaceVersion},
    {kVendor, KIVO_FOURCC('w', 'x', '8', '6'), 0, sizeof(kEntryPoint), kEntryPoint},
    {kVendor, KIVO_FOURCC('h', 's', 't', 'm'), 0, sizeof(kHasTerminology), &kHasTerminology},
    {kVendor, KIVO_FOURCC('m', 'o', 'd', 'e'), 0, sizeof(kSupportedModes), &kSupportedModes},
    {kVendor, KIVO_FOURCC('e', 'n', 'b', 'l'), 0, sizeof(kEnableExpression) - 1, kEnableExpression},
    {kVendor, KIVO_FOURCC('f', 'i', 'c', 'i'), 0, sizeof(kFilterCases), kFilterCases},
};

constexpr PropertyList kPropertyList = {0, sizeof(kProperties) / sizeof(kProperties[0]), kProperties};

const ResourceEntry kEntries[] = {
    {kivo::resources::kTypePropertyList, kPropertyListId, &kPropertyList},
};

}  // namespace

KIVO_RESOURCE_TABLE = {sizeof(kEntries) / sizeof(kEntries[0]), kEntries};
