// What a host reads of the filter library without running it.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "kivo/resources/Resources.h"
#include "kivo/resources/Terminology.h"

namespace {

using namespace kivo::resources;

// Opens the library anew for each test. A constructor cannot stop a test, so a failed dlopen
// leaves library null and each test asserts on it before looking anything up. RTLD_NOW resolves
// all functions at load, so a missing symbol shows here as null and not later.
struct FilterLibrary : ::testing::Test {
    FilterLibrary() : library(dlopen(KIVO_FILTER_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~FilterLibrary() override {
        // dlclose must not get null. The fixture is destroyed after the test body, so what the
        // body found through the handle is no longer in use.
        if (library) dlclose(library);
    }
    void* library;
};

// The raw bytes of one property's value.
std::vector<uint8_t> valueBytes(const Property& property) {
    auto* data = static_cast<const uint8_t*>(property.data);
    // length counts bytes, and the comparison is of exact bytes: a missing or extra terminator
    // makes a value differ.
    return std::vector<uint8_t>(data, data + property.length);
}

// Gives the object's memory as it lies, padding included, so it suits only types without padding.
// Byte order is the machine's own.
template <typename T>
std::vector<uint8_t> bytesOf(const T& value) {
    auto* data = reinterpret_cast<const uint8_t*>(&value);
    return std::vector<uint8_t>(data, data + sizeof(value));
}

// For a std::string this overload wins over the template, which would give the bytes of the string
// object and not its characters. The length comes from the string, so embedded zeros are kept.
std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST_F(FilterLibrary, PropertyListHoldsEveryValueInOrder) {
    ASSERT_NE(library, nullptr);
    auto* list = static_cast<const PropertyList*>(findResource(library, kTypePropertyList, 16000));
    ASSERT_NE(list, nullptr);

    // Laid out without padding: three 4-byte fields, a 2-byte one and 18 characters make 32 bytes.
    // The scope text has 17 characters and its terminator fills the array. A longer text would not
    // compile.
    struct HasTerminology {
        int32_t version;
        uint32_t classId, eventId;
        int16_t terminologyId;
        char scope[18];
    } terminology{0, KIVO_FOURCC('s', 'd', 'K', '1'), KIVO_FOURCC('s', 'd', 'K', '1'), 16000, "Tamrel Kivo.Stack"};
    // One bit for each mode, kept in a uint16_t so that bytesOf gives two bytes. As an int it
    // would give four and never match.
    const uint16_t eightBitModes = 1u << kModeGreyScale | 1u << kModeRGB | 1u << kModeCMYK | 1u << kModeHSL |
                                   1u << kModeHSB | 1u << kModeMultichannel | 1u << kModeDuotone | 1u << kModeLab;
    const uint16_t version[] = {0, 4};
    std::vector<uint8_t> cases;
    // The same four bytes seven times, 28 in all.
    for (int i = 0; i < 7; ++i) cases.insert(cases.end(), {4, 4, 7, 0});

    // The order of this table is part of the test. The name and category texts begin with a length
    // byte: 0x0d for the 13 characters of "Kivo.Stack...", 0x08 for the 8 of "Kivo.Pro". The entry
    // point's name is built with sizeof, so its terminating zero counts and the value has 11
    // bytes; the mode expression has no terminator.
    const std::pair<uint32_t, std::vector<uint8_t>> expected[] = {
        {KIVO_FOURCC('k', 'i', 'n', 'd'), bytesOf(KIVO_FOURCC('8', 'B', 'F', 'M'))},
        {KIVO_FOURCC('n', 'a', 'm', 'e'), bytesOf(std::string("\x0d" "Kivo.Stack..."))},
        {KIVO_FOURCC('c', 'a', 't', 'g'), bytesOf(std::string("\x08" "Kivo.Pro"))},
        {KIVO_FOURCC('v', 'e', 'r', 's'), bytesOf(version)},
        {KIVO_FOURCC('w', 'x', '8', '6'), bytesOf(std::string("PluginMain", sizeof("PluginMain")))},
        {KIVO_FOURCC('h', 's', 't', 'm'), bytesOf(terminology)},
        {KIVO_FOURCC('m', 'o', 'd', 'e'), bytesOf(eightBitModes)},
        {KIVO_FOURCC('e', 'n', 'b', 'l'),
         bytesOf(std::string("in (PSHOP_ImageMode, GrayScaleMode, RGBMode,CMYKMode, HSLMode, HSBMode, "
                             "MultichannelMode,DuotoneMode, LabMode)"))},
        {KIVO_FOURCC('f', 'i', 'c', 'i'), cases},
    };
    // Stops here on a wrong count, as the loop would otherwise read past the end of the
    // properties.
    ASSERT_EQ(list->count, std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Property& property = list->properties[i];
        EXPECT_EQ(property.vendor, KIVO_HOST_SIGNATURE_8BIM) << i;
        EXPECT_EQ(property.id, 0) << i;
        EXPECT_EQ(property.key, expected[i].first) << i;
        EXPECT_EQ(valueBytes(property), expected[i].second) << "property " << i;
    }
}

TEST_F(FilterLibrary, CarriesItsDialogsMenuCursorsAndBitmap) {
    ASSERT_NE(library, nullptr);
    for (int32_t id : {101, 105, 121}) EXPECT_NE(findResource(library, kTypeDialog, id), nullptr) << id;
    EXPECT_NE(findResource(library, kTypeMenu, 124), nullptr);
    for (int32_t id : {200, 204}) {
        auto* cursor = static_cast<const CursorResource*>(findResource(library, kTypeCursor, id));
        ASSERT_NE(cursor, nullptr) << id;
        EXPECT_EQ(cursor->width, 32);
        EXPECT_EQ(cursor->height, 32);
        EXPECT_EQ(cursor->hotX, 15);
        EXPECT_EQ(cursor->hotY, 15);
        // Each row is text with one character for each pixel column, so a row that is too short or
        // too long fails here with its cursor and number.
        for (int32_t row = 0; row < 32; ++row) EXPECT_EQ(std::string(cursor->rows[row]).size(), 32u) << id << " " << row;
    }
    // The about box's picture, the size of its picture control in pixels.
    auto* bitmap = static_cast<const BitmapResource*>(findResource(library, kTypeBitmap, 174));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 300);
    EXPECT_EQ(bitmap->height, 175);
}

TEST_F(FilterLibrary, TerminologyDeclaresOneEventWithFiftyTextParametersInOrder) {
    ASSERT_NE(library, nullptr);
    auto* terminology = static_cast<const Terminology*>(findResource(library, kTypeTerminology, 16000));
    ASSERT_NE(terminology, nullptr);
    // The counts are asserted before the first suite, the first event and the fifty parameters are
    // read.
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
        // The key must have four characters, so numbers below ten get a zero: 1 gives "pl01", 10
        // gives "pl10". The name and description take the number without it, as in "plugette 1".
        const std::string key = (i + 1 < 10 ? "pl0" : "pl") + n;
        EXPECT_EQ(event.parameters[i].name, "plugette " + n);
        EXPECT_EQ(event.parameters[i].description, "Plugette " + n);
        EXPECT_EQ(event.parameters[i].key, KIVO_FOURCC(key[0], key[1], key[2], key[3]));
        EXPECT_EQ(event.parameters[i].type, KIVO_FOURCC('T', 'E', 'X', 'T'));
    }
}

}  // namespace
