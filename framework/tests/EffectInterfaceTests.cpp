/*
 * Checks the effect base class: the settings codec, parameters bound through a description, the
 * entry text and the plane counts. Two small effects serve as subjects. One has no parameters and
 * calls the codec directly; the other binds three fields and goes through loadSettings and
 * saveSettings.
 */
#include <array>
#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

#include "kivo/framework/Effect.h"

namespace kivo {
namespace {

// Reads and writes through the codec on behalf of the tests.
class CodecEffect : public Effect {
public:
    // Static because the base keeps a pointer to the description.
    static constexpr EffectDescription kDescription{"Codec", 100, 0, nullptr};
    CodecEffect() : Effect(kDescription, 0) {}
    int16_t process(FilterRecord*, PixelMap*, PixelMap*, bool, const PreviewInfo*, int32_t) override { return 0; }
    using Effect::readByte;
    using Effect::readInt;
    using Effect::writeByte;
    using Effect::writeInt;
};

TEST(SettingsCodec, ReadsTokensAndWrapsToTheFirstValueWhenNoSeparatorRemains) {
    CodecEffect effect;
    effect.setSettings("5;");
    EXPECT_EQ(effect.readInt(), 5u);
    EXPECT_EQ(effect.readPos, 2);
    EXPECT_EQ(effect.readInt(), 0u);  // empty token
    // Nothing follows the semicolon, so the position goes back to 0 and the next read yields 5
    // again.
    EXPECT_EQ(effect.readPos, 0);
    EXPECT_EQ(effect.readInt(), 5u);

    effect.setSettings("5,7");
    EXPECT_EQ(effect.readInt(), 5u);
    EXPECT_EQ(effect.readInt(), 7u);
    EXPECT_EQ(effect.readPos, 0);
}

TEST(SettingsCodec, ValuesRoundTripIncludingNegativesAndBytes) {
    CodecEffect effect;
    effect.writeByte('l', false);
    effect.writeInt(static_cast<uint32_t>(-5), false);
    effect.writeInt(4294967295u, false);
    effect.writeByte(static_cast<uint8_t>(300), true);
    // -5 is stored in its unsigned form, 4294967291, and 300 has been narrowed to 300 - 256 = 44.
    EXPECT_EQ(effect.settings, "108,4294967291,4294967295,44;");
    effect.readPos = 0;
    EXPECT_EQ(effect.readByte(), 'l');
    EXPECT_EQ(static_cast<int32_t>(effect.readInt()), -5);
    EXPECT_EQ(effect.readInt(), 4294967295u);
    EXPECT_EQ(effect.readByte(), 44);
    // A byte read keeps the low eight bits.
    effect.setSettings("300;");
    EXPECT_EQ(effect.readByte(), 44);
}

TEST(SettingsCodec, ReadPosPastTheEndReadsNothingAndRestarts) {
    CodecEffect effect;
    effect.setSettings("9;");
    // Far beyond the two characters of the text.
    effect.readPos = 50;
    EXPECT_EQ(effect.readInt(), 0u);
    EXPECT_EQ(effect.readPos, 0);
}

// A letter, a number with a fixed default and one whose default is a share
// of the filter area.
constexpr std::array<ParameterDescription, 3> kDescribedParameters = {{
    {.name = "mode", .codec = ParameterCodec::byte, .defaultValue = 'l'},
    {.name = "radius", .codec = ParameterCodec::number, .lower = 0, .upper = 100, .defaultValue = 7},
    {.name = "area", .codec = ParameterCodec::number, .upper = resources::kFilterAreaBound, .defaultShare = 0.001},
}};
constexpr EffectDescription kDescribed = describeEffect("Described", 101, kDescribedParameters);

class DescribedEffect : public Effect {
public:
    // Two calls show that binding carries on where the last one stopped: area takes the third
    // description.
    explicit DescribedEffect(int32_t filterArea) : Effect(kDescribed, 0) {
        bindParameters({mode, radius}, filterArea);
        bindParameters({area}, filterArea);
    }
    int16_t process(FilterRecord*, PixelMap*, PixelMap*, bool, const PreviewInfo*, int32_t) override { return 0; }
    using Effect::bindParameters;
    // spare stays unbound so that a later test can offer it as a fourth field.
    uint8_t mode = 0, spare = 0;
    int32_t radius = 0, area = 0;
};

TEST(DescribedParameters, DefaultsBoundsAndTheSettingsTextFollowTheDescription) {
    DescribedEffect effect(640 * 480);
    EXPECT_EQ(effect.name, "Described");
    EXPECT_EQ(effect.dialogId(), 101);
    EXPECT_EQ(effect.mode, 'l');
    EXPECT_EQ(effect.radius, 7);
    // A share of 0.001 of 640 * 480 = 307200 is 307.2, stored as 307.
    EXPECT_EQ(effect.area, 307);
    EXPECT_EQ(effect.parameters()[2].upper, 640 * 480);
    EXPECT_EQ(effect.parameters()[1].upper, 100);

    EXPECT_TRUE(effect.saveSettings());
    EXPECT_EQ(effect.settings, "108,7,307;");
    // 98 is the code of 'b', and 4294967295 becomes -1 as int32; loading does not apply the lower
    // bound of 0.
    effect.setSettings("98,4294967295,300;");
    EXPECT_TRUE(effect.loadSettings());
    EXPECT_EQ(effect.mode, 'b');
    EXPECT_EQ(effect.radius, -1);
    // Saving appends, so the old text is cleared first; -1 is then written as 4294967295 again.
    effect.clearSettings();
    effect.saveSettings();
    EXPECT_EQ(effect.settings, "98,4294967295,300;");
}

TEST(DescribedParameters, AFieldBeyondTheDescriptionOrOfTheWrongTypeIsRefused) {
    DescribedEffect effect(10);
    // The constructor has bound all three descriptions, so a further field has none left to take.
    EXPECT_THROW(effect.bindParameters({effect.spare}, 10), std::logic_error);
    static constexpr std::array<ParameterDescription, 1> oneNumber = {{{.name = "n", .codec = ParameterCodec::number}}};
    static constexpr EffectDescription kOneNumber = describeEffect("One", 1, oneNumber);
    struct WrongField : Effect {
        // A byte field offered for a number parameter makes the constructor throw.
        WrongField() : Effect(kOneNumber, 0) { bindParameters({letter}, 0); }
        int16_t process(FilterRecord*, PixelMap*, PixelMap*, bool, const PreviewInfo*, int32_t) override { return 0; }
        uint8_t letter = 0;
    };
    EXPECT_THROW(WrongField(), std::logic_error);
}

TEST(EffectBase, EntryTextAndDestroyWithoutFreeing) {
    // Aligned raw storage on the stack for placement new, so destroy must run the destructor
    // without freeing.
    alignas(CodecEffect) unsigned char storage[sizeof(CodecEffect)];
    Effect* effect = new (storage) CodecEffect;
    // Without settings the text is the name and a semicolon; with them, a comma joins the two.
    EXPECT_EQ(effect->entryText(), "Codec;");
    effect->settings = "1,2;";
    EXPECT_EQ(effect->entryText(), "Codec,1,2;");
    EXPECT_EQ(effect->dialogId(), 100);
    EXPECT_EQ(effect->panelX, -1);
    EXPECT_TRUE(effect->saveNeeded);
    effect->destroy(0);  // releases the strings; the storage stays ours
}

TEST(ColourPlanes, CountPerImageMode) {
    // Entry 7 is multichannel and shows the fallback of 0 that the loop passes; mode 12 is the
    // first past the table.
    const int32_t expected[] = {1, 1, 3, 3, 4, 3, 3, 0, 1, 3, 1, 3};
    for (int32_t mode = 0; mode < 12; ++mode) EXPECT_EQ(colourPlaneCount(mode, 0), expected[mode]) << mode;
    EXPECT_EQ(colourPlaneCount(kModeMultichannel, 5), 5);
    EXPECT_EQ(colourPlaneCount(-1, 2), 2);
    EXPECT_EQ(colourPlaneCount(12, 0), 0);
}

}  // namespace
}  // namespace kivo
