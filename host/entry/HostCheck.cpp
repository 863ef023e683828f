/*
 * Judges the host by a case-insensitive prefix of its internal name, then by two callbacks in the
 * record.
 */
#include "entry/HostCheck.h"

#include <strings.h>

#include <string>

#include "kivo/system/HostVersion.h"

namespace kivo::filter {

bool isUnsuitableHost(const FilterRecord& record) {
    static const std::string refusedHost = "Adobe Premiere";
    const std::string internalName = system::hostInternalName();
    // A longer name with this beginning is refused too; a shorter one never matches.
    if (internalName.size() >= refusedHost.size() &&
        strncasecmp(internalName.c_str(), refusedHost.c_str(), refusedHost.size()) == 0)
        return true;
    return !record.advanceState || !record.displayPixels;
}

}  // namespace kivo::filter
