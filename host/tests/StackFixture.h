// Filter globals with a catalogue of in-process test effects, for the Stack,
// memory and Stack file tests.
#pragma once

#include <string>
#include <vector>

#include "state/FilterGlobals.h"
#include "kivo/framework/Module.h"
#include "modules/EffectCatalogue.h"
#include "stack/EffectStack.h"

namespace kivo::testing {

// Records the settings text it was loaded with; saves "saved;".
class RecordingEffect : public Effect {
public:
    explicit RecordingEffect(const EffectDescription& description) : Effect(description, 0) {}
    bool loadSettings() override {
        // One element for each call, so a test can tell both the text an effect got and how often
        // it was loaded.
        loadedWith.push_back(settings);
        return true;
    }
    bool saveSettings() override {
        // Saved whatever was loaded, so a text written anew ("A,7;") can be told from one that was
        // kept ("A,1,2;").
        writeInt(7, true);
        return true;
    }
    int16_t process(FilterRecord*, PixelMap*, PixelMap*, bool, const PreviewInfo*, int32_t) override { return 0; }
    std::vector<std::string> loadedWith;
};

// The name is a template argument because a catalogue entry holds a plain function without data.
// Each name gets its own function and its own static description, which outlives the effects made
// from it.
template <const char* Name>
Effect* createRecording(int32_t, int32_t, int32_t) {
    static constexpr EffectDescription description{Name, 1, 0, nullptr};
    return new RecordingEffect(description);
}
// Stands for a factory that fails: its name is known, yet no effect comes of it.
inline Effect* createNothing(int32_t, int32_t, int32_t) { return nullptr; }

inline constexpr char kNameA[] = "A";
inline constexpr char kNameB[] = "B";

struct StackFixture {
    StackFixture() {
        // Must come first, as the lines below set members of the globals it initialises.
        filter::initialiseGlobals(globals);
        globals.catalogue = new filter::EffectCatalogue;
        globals.catalogue->entries["A"] = {&createRecording<kNameA>, nullptr};
        globals.catalogue->entries["B"] = {&createRecording<kNameB>, nullptr};
        globals.catalogue->entries["Null"] = {&createNothing, nullptr};
        globals.stack = new filter::EffectStack;
        globals.stackText = new std::string;
        record.filterRect = Rect16{0, 0, 800, 1000};
    }
    ~StackFixture() {
        // The Stack goes before the catalogue its effects were made from. It may already be null
        // here, after saveStackText was told to drop it.
        filter::destroyStack(globals);
        delete globals.catalogue;
    }
    void restore(const std::string& text) {
        *globals.stackText = text;
        filter::restoreStack(globals, record);
    }
    // The cast holds because the factories above create nothing but RecordingEffect. An index out
    // of range throws.
    RecordingEffect& effect(size_t i) { return static_cast<RecordingEffect&>(*globals.stack->effects.at(i)); }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (Effect* e : globals.stack->effects) result.push_back(e->name);
        return result;
    }

    filter::FilterGlobals globals{};
    FilterRecord record{};
};

}  // namespace kivo::testing
