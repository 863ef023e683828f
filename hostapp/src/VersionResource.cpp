// The host program's version information, found by the filter through
// dlopen(nullptr) in the program's resource table (the program is linked
// with its symbols exported).
#include "kivo/resources/Resources.h"

#ifndef KIVO_VERSION
#define KIVO_VERSION "unknown"
#endif

namespace {

const VersionString kVersionStrings[] = {
    {"InternalName", "filterhost"},
    {"OriginalFilename", "filterhost"},
    {"FileDescription", "Kivo.Stack host program: runs filter plug-ins on image files"},
    {"ProductName", "Kivo.Stack"},
    {"FileVersion", KIVO_VERSION},
    {"ProductVersion", KIVO_VERSION},
};

const VersionInfo kVersionInfo = {sizeof kVersionStrings / sizeof kVersionStrings[0], kVersionStrings};

const ResourceEntry kResources[] = {
    {kivo::resources::kTypeVersion, kivo::resources::kVersionInfoId, &kVersionInfo},
};

}  // namespace

// KIVO_RESOURCE_TABLE, placed in a section of its own as a resource section
// would be. The program's table is in the global scope, where every plug-in's
// table of the same name (one per library, by design) meets it; outside the
// data section AddressSanitizer does not take the pair for a violation of the
// one-definition rule.
extern "C" __attribute__((visibility("default"), section("kivo_resources")))
const ResourceTable kivoResourceTable = {sizeof kResources / sizeof kResources[0], kResources};
