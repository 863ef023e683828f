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
}

namespace kivo::resources {

inline constexpr const char* kTableSymbol = "kivoResourceTable";

inline constexpr uint32_t kTypeVersion = KIVO_FOURCC('v', 'e', 'r', 's');
inline constexpr uint32_t kTypePropertyList = KIVO_FOURCC('P', 'i', 'P', 'L');
inline constexpr uint32_t kTypeTerminology = KIVO_FOURCC('a', 'e', 't', 'e');

inline constexpr int32_t kVersionInfoId = 1;

// The resource table of a loaded library (from the system layer's
// loadLibrary), or of the main program when library is null; null if it has none.
const ResourceTable* resourceTable(void* library);

// The record of resource (type, id) in library, or null.
const void* findResource(void* library, uint32_t type, int32_t id);

// A value of a version-information record, or "" when absent.
std::string versionString(const VersionInfo& info, const std::string& key);

// The first property of the list with this vendor and key, or null.
const Property* findProperty(const PropertyList& list, uint32_t vendor, uint32_t key);

// The text of a length-prefixed string property.
std::string propertyText(const Property& property);

}  // namespace kivo::resources

// Declares the table of this library; the definition lists its entries.
#define KIVO_RESOURCE_TABLE extern "C" __attribute__((visibility("default"))) const ResourceTable kivoResourceTable
