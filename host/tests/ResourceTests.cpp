// What a host reads of the filter library without running it.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "kivo/resources/Resources.h"
#include "kivo/resources/Terminology.h"

namespace {

using namespace kivo::resources;

struct FilterLibrary : ::testing::Test {
    FilterLibrary() : library(dlopen(KIVO_FILTER_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~FilterLibrary() override {
        if (library) dlclose(library);
    }
    void* library;
};

TEST_F(FilterLibrary, PropertyListNamesTheMenuItemCategoryAndEntryPoint) {
    ASSERT_NE(library, nullptr);
    auto* list = static_cast<const PropertyList*>(findResource(library, kTypePropertyList, 16000));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 9u);
    const uint32_t vendor = KIVO_HOST_SIGNATURE_8BIM;
    EXPECT_EQ(propertyText(*findProperty(*list, vendor, KIVO_FOURCC('n', 'a', 'm', 'e'))), "Kivo.Stack...");
    EXPECT_EQ(propertyText(*findProperty(*list, vendor, KIVO_FOURCC('c', 'a', 't', 'g'))), "Kivo.Pro");
    EXPECT_STREQ(static_cast<const char*>(findProperty(*list, vendor, KIVO_FOURCC('w', 'x', '8', '6'))->data),
                 "PluginMain");
    EXPECT_EQ(list->properties[0].key, KIVO_FOURCC('k', 'i', 'n', 'd'));
    EXPECT_EQ(list->properties[8].key, KIVO_FOURCC('f', 'i', 'c', 'i'));
}

TEST_F(FilterLibrary, TerminologyDeclaresOneEventWithFiftyTextParametersInOrder) {
    ASSERT_NE(library, nullptr);
    auto* terminology = static_cast<const Terminology*>(findResource(library, kTypeTerminology, 16000));
    ASSERT_NE(terminology, nullptr);
    ASSERT_EQ(terminology->suiteCount, 1u);
    const TerminologySuite& suite = terminology->suites[0];
    EXPECT_STREQ(suite.name, "Tamrel");
    ASSERT_EQ(suite.eventCount, 1u);
    const TerminologyEvent& event = suite.events[0];
    EXPECT_STREQ(event.name, "Kivo.Stack");
    EXPECT_EQ(event.directFlags, 0xB000);
    ASSERT_EQ(event.parameterCount, 50u);
    for (uint32_t i = 0; i < 50; ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string key = (i + 1 < 10 ? "pl0" : "pl") + n;
        EXPECT_EQ(event.parameters[i].name, "plugette " + n);
        EXPECT_EQ(event.parameters[i].description, "Plugette " + n);
        EXPECT_EQ(event.parameters[i].key, KIVO_FOURCC(key[0], key[1], key[2], key[3]));
        EXPECT_EQ(event.parameters[i].type, KIVO_FOURCC('T', 'E', 'X', 'T'));
    }
}

}  // namespace
