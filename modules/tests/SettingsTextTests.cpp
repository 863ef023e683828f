// Every effect's settings text as the modules have always written it: the
// text a new effect saves, and the text it saves back after loading each of
// a few texts (well-formed, short, long, out of range, not numbers). Stored
// Stack files depend on these bytes. The description a host reads from the
// module's resources gives the same default text.
#include <gtest/gtest.h>

#include <string>

#include "kivo/resources/Resources.h"
#include "kivo/testing/LoadedModule.h"

namespace kivo::testing {
namespace {

// One row of expectations for an effect. The order of roundTrips follows kLoaded, so a text added
// there needs an entry at the same index in each row.
struct EffectTexts {
    const char* module;
    const char* effect;
    const char* defaults;
    const char* roundTrips[5];  // saved after loading each of kLoaded
};

// In the rows below, a field the text does not reach takes the text's first number at even
// positions, counted from 0, and 0 at odd ones: "7;" comes back as 7,0,7,0,7. Numbers past an
// effect's last field are dropped.
const char* const kLoaded[5] = {"", "7;", "98,111,99,300,3,1,10,5,6;", "4294967295,300,-5,70000,12;", "x,,y;z"};

// The fourth text shows the field widths. Byte fields keep the low eight bits, so 4294967295, 300
// and −5 come back as 255, 44 and 251; 32-bit fields hold 70000 whole and turn −5 into 4294967291.
const EffectTexts kEffects[] = {
    {"Simplify", "Simplifier One", "108,109,109,0,0;",
     {"0,0,0,0,0;", "7,0,7,0,7;", "98,111,99,300,3;", "255,44,251,70000,12;", "0,0,0,0,0;"}},
    {"Simplify", "Simplifier Two", "115,109,109,0,0;",
     {"0,0,0,0,0;", "7,0,7,0,7;", "98,111,99,300,3;", "255,44,251,70000,12;", "0,0,0,0,0;"}},
    {"Huewise", "Simplifier HSV", "115,109,109,0,0;",
     {"0,0,0,0,0;", "7,0,7,0,7;", "98,111,99,300,3;", "255,44,251,70000,12;", "0,0,0,0,0;"}},
    {"Banded", "Simplifier Three", "108,4,30,307,3072;",
     {"0,0,0,0,0;", "7,0,7,0,7;", "98,111,99,300,3;", "255,44,4294967291,70000,12;", "0,0,0,0,0;"}},
    {"Radial", "Radial Simplifier", "108,109,109,0,0;",
     {"0,0,0,0,0;", "7,0,7,0,7;", "98,111,99,300,3;", "255,44,251,70000,12;", "0,0,0,0,0;"}},
    {"Radial", "Radial Screen", "",
     {"", "", "", "", ""}},
    {"Radial", "Radial Blur", "",
     {"", "", "", "", ""}},
    {"Tonemono", "Highlights White", "98,111,109,1000,0;",
     {"0,0,0,0,0;", "7,0,7,0,7;", "98,111,99,300,3;", "255,44,251,70000,12;", "0,0,0,0,0;"}},
    {"Tonemono", "Lowlights Black", "98,99,109,1000,0;",
     {"0,0,0,0,0;", "7,0,7,0,7;", "98,111,99,300,3;", "255,44,251,70000,12;", "0,0,0,0,0;"}},
    {"Tonetint", "Highlights Colour", "98,109,109,1000,0,1,10;",
     {"0,0,0,0,0,0,0;", "7,0,7,0,7,0,7;", "98,111,99,300,3,1,10;", "255,44,251,70000,12,0,4294967295;", "0,0,0,0,0,0,0;"}},
    {"Spreader", "Spread White", "0;",
     {"0;", "7;", "98;", "4294967295;", "0;"}},
    {"Spreader", "Spread Black", "0;",
     {"0;", "7;", "98;", "4294967295;", "0;"}},
    {"Smoothing", "Gaussian Blur", "0;",
     {"0;", "7;", "98;", "4294967295;", "0;"}},
    {"Smoothing", "Directional Blur", "0,0;",
     {"0,0;", "7,0;", "98,111;", "4294967295,300;", "0,0;"}},
    {"Crispen", "Unsharp Mask", "1,0,1;",
     {"0,0,0;", "7,0,7;", "98,111,99;", "4294967295,300,4294967291;", "0,0,0;"}},
};

std::string modulePath(const char* module) { return std::string(KIVO_MODULE_DIR) + "/" + module + ".plug"; }

// Null means that the library has no table, or the table no effect of this exact name. The result
// points at the entry's own data, not at a copy, so the module must stay loaded while it is used.
const EffectDescription* describedEffect(const LoadedModule& module, const std::string& name) {
    const ResourceTable* table = resources::resourceTable(module.library());
    for (uint32_t i = 0; table && i < table->count; ++i) {
        const ResourceEntry& entry = table->entries[i];
        // Dialogs share the table with effects, so the type has to be checked before the cast.
        if (entry.type != resources::kTypeEffect) continue;
        auto* effect = static_cast<const EffectDescription*>(entry.data);
        if (name == effect->name) return effect;
    }
    return nullptr;
}

TEST(SettingsText, EveryEffectWritesTheTextsItAlwaysHas) {
    for (const EffectTexts& e : kEffects) {
        const LoadedModule module(modulePath(e.module));
        EffectHandle effect = module.create(e.effect, 640, 480);
        ASSERT_TRUE(effect) << e.effect;
        EXPECT_EQ(savedSettings(*effect), e.defaults) << e.effect;
        const EffectDescription* described = describedEffect(module, e.effect);
        ASSERT_TRUE(described) << e.effect;
        // The pixel count must match the size given to create, because defaults can depend on it:
        // Banded's 307 and 3072 are a thousandth and a hundredth of 307200, rounded down.
        EXPECT_EQ(resources::defaultSettings(*described, 640 * 480), e.defaults) << e.effect;
        for (size_t i = 0; i < std::size(kLoaded); ++i) {
            // A fresh effect for each text, so that no value from the text before can show up in
            // the result.
            EffectHandle loaded = module.create(e.effect, 640, 480);
            loadSettings(*loaded, kLoaded[i]);
            EXPECT_EQ(savedSettings(*loaded), e.roundTrips[i]) << e.effect << " loading \"" << kLoaded[i] << '"';
        }
    }
}

}  // namespace
}  // namespace kivo::testing
