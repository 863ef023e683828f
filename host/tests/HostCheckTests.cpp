// This test program presents itself as a host the filter refuses.
#include <gtest/gtest.h>

#include "entry/HostCheck.h"
#include "kivo/resources/Resources.h"

namespace {

const VersionString kStrings[] = {{"InternalName", "ADOBE PREMIERE Pro"}};
const VersionInfo kVersion = {1, kStrings};
const ResourceEntry kEntries[] = {{kivo::resources::kTypeVersion, kivo::resources::kVersionInfoId, &kVersion}};

}  // namespace

// Defined outside the unnamed namespaces, whose internal linkage would keep other translation
// units from reaching a table defined there.
KIVO_RESOURCE_TABLE = {1, kEntries};

namespace {

TEST(HostCheck, AHostNamedAdobePremiereInAnyCaseIsRefused) {
    FilterRecord record{};
    // Both callbacks are set, so a true answer cannot be put down to a null one.
    record.advanceState = [] { return int16_t(0); };
    record.displayPixels = [](const PixelMap*, const Rect32*, int32_t, int32_t, void*) { return int16_t(0); };
    EXPECT_TRUE(kivo::filter::isUnsuitableHost(record));
}

}  // namespace
