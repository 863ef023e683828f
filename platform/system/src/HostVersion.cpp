/*
 * Reads the InternalName string of the version resource looked up with a null module, or gives an
 * empty string without one.
 */
#include "kivo/system/HostVersion.h"

#include "kivo/resources/Resources.h"

namespace kivo::system {

std::string hostInternalName() {
    auto* info = static_cast<const VersionInfo*>(
        resources::findResource(nullptr, resources::kTypeVersion, resources::kVersionInfoId));
    return info ? resources::versionString(*info, "InternalName") : std::string();
}

}  // namespace kivo::system
