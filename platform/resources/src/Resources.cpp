/*
 * Finds a library's exported resource table, looks up records in it and turns effect parameters
 * into settings text. Each lookup by library goes through resourceTable, which locates and checks
 * the table again, as nothing is cached. That check covers the table and its entry array, not the
 * records the entries point to.
 */
#include "kivo/resources/Resources.h"

#include <dlfcn.h>

#include "LibraryMemory.h"

namespace kivo::resources {

const ResourceTable* exportedTable(void* library) {
    void* handle = library;
    if (!handle) handle = dlopen(nullptr, RTLD_NOW);
    if (!handle) return nullptr;
    auto* table = static_cast<const ResourceTable*>(dlsym(handle, kTableSymbol));
    // Closing this handle does not unload the main program, so the table stays valid.
    if (!library) dlclose(handle);
    return table;
}

const ResourceTable* resourceTable(void* library) {
    const ResourceTable* table = exportedTable(library);
    if (!table) return nullptr;
    const LibraryMemory memory(library);
    // The table's header must pass first, because the count is read from it to size the entry
    // array.
    const bool inside = memory.holds(table, sizeof *table) &&
                        (table->count == 0 || memory.holds(table->entries, uint64_t(table->count) * sizeof(ResourceEntry)));
    return inside ? table : nullptr;
}

const void* findResource(void* library, uint32_t type, int32_t id) {
    const ResourceTable* table = resourceTable(library);
    if (!table) return nullptr;
    for (uint32_t i = 0; i < table->count; ++i) {
        const ResourceEntry& entry = table->entries[i];
        // Where type and id occur twice, the earlier entry wins.
        if (entry.type == type && entry.id == id) return entry.data;
    }
    return nullptr;
}

std::string versionString(const VersionInfo& info, const std::string& key) {
    for (uint32_t i = 0; i < info.count; ++i)
        if (key == info.strings[i].key) return info.strings[i].value;
    return {};
}

const Property* findProperty(const PropertyList& list, uint32_t vendor, uint32_t key) {
    for (uint32_t i = 0; i < list.count; ++i)
        if (list.properties[i].vendor == vendor && list.properties[i].key == key) return &list.properties[i];
    return nullptr;
}

std::string propertyText(const Property& property) {
    if (property.length == 0) return {};
    auto* bytes = static_cast<const unsigned char*>(property.data);
    uint32_t length = bytes[0];
    // A length byte that claims too much is cut to the data present: in a property of 4 bytes
    // starting with 9, the text is 3 characters.
    if (length + 1 > property.length) length = property.length - 1;
    return std::string(reinterpret_cast<const char*>(bytes + 1), length);
}

int32_t parameterDefault(const ParameterDescription& parameter, int32_t filterArea) {
    // A share of 0.5 of an area of 101 gives 50.5, truncated to 50.
    return parameter.defaultShare > 0 ? static_cast<int32_t>(parameter.defaultShare * filterArea)
                                      : parameter.defaultValue;
}

int32_t parameterUpper(const ParameterDescription& parameter, int32_t filterArea) {
    return parameter.upper == kFilterAreaBound ? filterArea : parameter.upper;
}

void appendSettingsValue(std::string& settings, uint32_t value, bool last) {
    settings += std::to_string(value);
    settings += last ? ';' : ',';
}

std::string defaultSettings(const EffectDescription& effect, int32_t filterArea) {
    std::string text;
    for (uint32_t i = 0; i < effect.parameterCount; ++i) {
        const ParameterDescription& parameter = effect.parameters[i];
        const int32_t value = parameterDefault(parameter, filterArea);
        // The byte codec keeps the low 8 bits, so 300 becomes 44; a number is written unsigned, so
        // -1 becomes 4294967295. Defaults of 5 and the letter 'm' (109) give "5,109;".
        appendSettingsValue(text,
                            parameter.codec == ParameterCodec::byte ? static_cast<uint8_t>(value)
                                                                    : static_cast<uint32_t>(value),
                            i + 1 == effect.parameterCount);
    }
    return text;
}

}  // namespace kivo::resources
