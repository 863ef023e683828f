// What the host reads of the filter before running it: the property list
// (kind, menu name and category, interface version, entry point, modes,
// enabling expression, filter case information) and the scripting
// terminology (one event with fifty text parameters, never exchanged).
#include <array>
#include <string>

#include "resources/ResourceIds.h"
#include "resources/ResourceRecords.h"

namespace kivo::filter {

namespace {

constexpr uint32_t kVendor = KIVO_HOST_SIGNATURE_8BIM;
constexpr uint32_t kSuiteAndEvent = KIVO_FOURCC('s', 'd', 'K', '1');

constexpr uint32_t kKind = KIVO_FOURCC('8', 'B', 'F', 'M');  // a filter
constexpr unsigned char kMenuName[] = "\x0d" "Kivo.Stack...";
constexpr unsigned char kCategory[] = "\x08" "Kivo.Pro";
constexpr uint16_t kInterfaceVersion[] = {0, 4};  // minor 0, major 4
constexpr char kEntryPoint[] = "PluginMain";
// Supported modes, bit n for image mode n: the 8-bit modes grey, RGB, CMYK,
// HSL, HSB, multichannel, duotone and Lab (not bitmap, not indexed colour).
constexpr uint16_t kSupportedModes = 1u << kModeGreyScale | 1u << kModeRGB | 1u << kModeCMYK | 1u << kModeHSL |
                                     1u << kModeHSB | 1u << kModeMultichannel | 1u << kModeDuotone | 1u << kModeLab;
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
constexpr HasTerminology kHasTerminology = {0, kSuiteAndEvent, kSuiteAndEvent, kTerminologyId,
                                            "Tamrel Kivo.Stack"};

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

}  // namespace

const PropertyList kPropertyList = {0, sizeof(kProperties) / sizeof(kProperties[0]), kProperties};

namespace {

// Parameters "plugette 1" to "plugette 50", keys 'pl01' to 'pl50', text.
constexpr size_t kPlugetteCount = 50;
struct Plugettes {
    std::array<std::string, kPlugetteCount> names, descriptions;
    std::array<TerminologyParameter, kPlugetteCount> parameters;
    Plugettes() {
        for (size_t i = 0; i < kPlugetteCount; ++i) {
            const size_t n = i + 1;
            names[i] = "plugette " + std::to_string(n);
            descriptions[i] = "Plugette " + std::to_string(n);
            parameters[i] = {names[i].c_str(), KIVO_FOURCC('p', 'l', '0' + n / 10, '0' + n % 10),
                             KIVO_FOURCC('T', 'E', 'X', 'T'), descriptions[i].c_str(), 0};
        }
    }
};
const Plugettes kPlugettes;

constexpr uint16_t kDirectParameterFlags = 0xB000;
const TerminologyEvent kEvent = {"Kivo.Stack", "Kivo.Stack", kSuiteAndEvent, kSuiteAndEvent,
                                 KIVO_FOURCC('n', 'u', 'l', 'l'), "", 0, KIVO_FOURCC('#', 'I', 'm', 'R'), "",
                                 kDirectParameterFlags, kPlugetteCount, kPlugettes.parameters.data()};
const TerminologySuite kSuite = {"Tamrel", "Tamrel Kivo Plugin", kSuiteAndEvent, 1, 1, 1, &kEvent};

}  // namespace

const Terminology kTerminology = {1, 0, 0, 0, 1, &kSuite};

}  // namespace kivo::filter
