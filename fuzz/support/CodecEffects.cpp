/*
 * Builds filter globals whose catalogue maps names to factories of small effects, so that Stack
 * text can be parsed, saved and compared without real modules. The effects that read values keep
 * them in order in one vector, which loadSettings refills and saveSettings writes out. They differ
 * only in how they decide what to read: by a fixed list of kinds, or until the text runs out.
 */
#include "CodecEffects.h"

#include "modules/EffectCatalogue.h"
#include "stack/EffectStack.h"

namespace kivo::fuzz {

namespace {

// The zero count and null array declare no parameters, so the values come from the settings text
// alone.
constexpr EffectDescription kInts{"Ints", 1, 0, nullptr};
constexpr EffectDescription kIntsTwice{"Ints Twice", 1, 0, nullptr};
constexpr EffectDescription kLetters{"Letters", 1, 0, nullptr};
constexpr EffectDescription kMany{"Many", 2, 0, nullptr};
constexpr EffectDescription kPlain{"Plain", 3, 0, nullptr};

// Keeps the values its loadSettings read and writes them back.
class CodecReader : public Effect {
public:
    using Effect::Effect;
    bool saveSettings() override {
        // The flag is true for the last value alone: three values pass false, false, true. With no
        // values nothing is written.
        for (size_t i = 0; i < values.size(); ++i) writeInt(values[i], i + 1 == values.size());
        return true;
    }
    int16_t process(FilterRecord*, PixelMap*, PixelMap*, bool, const PreviewInfo*, int32_t) override { return 0; }

protected:
    std::vector<uint32_t> values;
};

// Reads a fixed list of values: 'i' with readInt, 'b' with readByte.
class FixedReader : public CodecReader {
public:
    FixedReader(const EffectDescription& description, std::string kinds)
        : CodecReader(description, 0), kinds(std::move(kinds)) {}
    bool loadSettings() override {
        // Clearing first makes a second load replace the earlier values instead of adding to them.
        values.clear();
        for (char kind : kinds) values.push_back(kind == 'b' ? readByte() : readInt());
        return true;
    }

private:
    std::string kinds;
};

// Reads values until the text is used up (readPos at its end or back at 0),
// whatever its length.
class WrappingReader : public CodecReader {
public:
    WrappingReader() : CodecReader(kMany, 0) {}
    bool loadSettings() override {
        values.clear();
        // The test follows the read because position 0 counts as finished, so at least one value
        // is stored even from an empty text. The limit of 64 ends the loop if the position never
        // reaches the end.
        do values.push_back(readInt());
        while (readPos != 0 && static_cast<size_t>(readPos) < settings.size() && values.size() < 64);
        return true;
    }
};

class Plain : public Effect {
public:
    Plain() : Effect(kPlain, 0) {}
    int16_t process(FilterRecord*, PixelMap*, PixelMap*, bool, const PreviewInfo*, int32_t) override { return 0; }
};

Effect* createInts(int32_t, int32_t, int32_t) { return new FixedReader(kInts, "iii"); }
Effect* createIntsTwice(int32_t, int32_t, int32_t) { return new FixedReader(kIntsTwice, "i"); }
Effect* createLetters(int32_t, int32_t, int32_t) { return new FixedReader(kLetters, "bbi"); }
Effect* createMany(int32_t, int32_t, int32_t) { return new WrappingReader; }
Effect* createPlain(int32_t, int32_t, int32_t) { return new Plain; }
// Lets a Stack name an entry that is in the catalogue and still yields no effect.
Effect* createNothing(int32_t, int32_t, int32_t) { return nullptr; }

}  // namespace

CodecStack::CodecStack() {
    filter::initialiseGlobals(globals);
    globals.catalogue = new filter::EffectCatalogue;
    auto& entries = globals.catalogue->entries;
    entries["Ints"] = {&createInts, nullptr};
    entries["Ints Twice"] = {&createIntsTwice, nullptr};
    entries["Letters"] = {&createLetters, nullptr};
    entries["Many"] = {&createMany, nullptr};
    entries["Plain"] = {&createPlain, nullptr};
    entries["Null"] = {&createNothing, nullptr};
    globals.stack = new filter::EffectStack;
    globals.stackText = new std::string;
    // The order is top, left, bottom, right: 600 rows by 800 columns.
    record.filterRect = Rect16{0, 0, 600, 800};
}

CodecStack::~CodecStack() {
    filter::destroyStack(globals);
    delete globals.catalogue;
}

const std::vector<Effect*>& CodecStack::effects() const { return globals.stack->effects; }

}  // namespace kivo::fuzz
