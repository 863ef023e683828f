/*
 * Builds, edits, saves and restores the user's list of effects. The list holds raw pointers that
 * it owns, so an effect leaves it for good only after destroy(1), and operations that change its
 * length bring stackCount up to date. saveStackText turns the list into text and can then free it;
 * restoreStack reads that text back into a Stack that must already exist. Creation goes through
 * createEffect, which finds the factory by name in the catalogue.
 */
#include "stack/EffectStack.h"

#include <cerrno>

#include "kivo/stacktext/StackText.h"
#include "modules/EffectCatalogue.h"

namespace kivo::filter {

namespace {

void destroyEffects(std::vector<Effect*>& effects) {
    for (Effect* effect : effects) effect->destroy(1);
    effects.clear();
}

// The size is made signed before the subtraction, so an empty Stack gives −1. The Stack itself
// must exist.
int32_t lastIndex(const FilterGlobals& globals) { return static_cast<int32_t>(globals.stack->effects.size()) - 1; }

}  // namespace

Effect* createEffect(const FilterGlobals& globals, const FilterRecord& record, const std::string& name) {
    const CatalogueEntry* entry = lookUp(globals.catalogue, name);
    if (!entry || !entry->factory) return nullptr;
    const Rect16& area = record.filterRect;
    return entry->factory(area.right - area.left, area.bottom - area.top, 0);
}

int32_t appendEffect(FilterGlobals& globals, const FilterRecord& record, const std::string& name) {
    if (Effect* effect = createEffect(globals, record, name)) {
        globals.stack->effects.push_back(effect);
        globals.stackCount = static_cast<uint32_t>(globals.stack->effects.size());
    }
    // When nothing could be created this is still the index of the old last effect, so the index
    // alone does not tell success from failure.
    return lastIndex(globals);
}

int32_t insertEffect(FilterGlobals& globals, const FilterRecord& record, int32_t index, const std::string& name) {
    auto& effects = globals.stack->effects;
    // An index equal to the size is allowed and appends. The index comes back unchanged even when
    // nothing was inserted.
    if (index < 0 || static_cast<size_t>(index) > effects.size()) return index;
    if (Effect* effect = createEffect(globals, record, name)) {
        effects.insert(effects.begin() + index, effect);
        globals.stackCount = static_cast<uint32_t>(effects.size());
    }
    return index;
}

void removeEffect(FilterGlobals& globals, int32_t index) {
    auto& effects = globals.stack->effects;
    if (index < 0 || static_cast<size_t>(index) >= effects.size()) return;
    effects[index]->destroy(1);
    effects.erase(effects.begin() + index);
    globals.stackCount = static_cast<uint32_t>(effects.size());
}

void moveEffect(FilterGlobals& globals, int32_t from, int32_t to) {
    auto& effects = globals.stack->effects;
    const auto size = static_cast<int32_t>(effects.size());
    if (from < 0 || from >= size || to < 0 || to >= size) return;
    Effect* effect = effects[from];
    // Erasing first makes to count in the shortened list: moving 0 to 2 in A B C D leaves B C D,
    // then gives B C A D. The count stays the same, so stackCount needs no update.
    effects.erase(effects.begin() + from);
    effects.insert(effects.begin() + to, effect);
}

std::string stackTextOf(const std::vector<Effect*>& effects) {
    std::string text;
    for (Effect* effect : effects) {
        if (effect->saveNeeded) {
            effect->clearSettings();
            effect->saveSettings();
        }
        text += effect->entryText();
    }
    return text;
}

void saveStackText(FilterGlobals& globals, bool destroy) {
    if (!globals.stackText) globals.stackText = new std::string;
    *globals.stackText = globals.stack ? stackTextOf(globals.stack->effects) : std::string();
    // The text must be complete before this point, because it is read from the effects. stackCount
    // is left alone and still tells how many effects were saved.
    if (destroy && globals.stack) {
        destroyEffects(globals.stack->effects);
        delete globals.stack;
        globals.stack = nullptr;
    }
}

int16_t restoreStack(FilterGlobals& globals, const FilterRecord& record) {
    // Parsing works on a local copy, so the entries do not depend on globals.stackText.
    const std::string text = globals.stackText ? *globals.stackText : std::string();
    const size_t length = text.size();
    globals.parsePos = 0;
    while (globals.parsePos < length) {
        const stacktext::Entry entry = stacktext::nextEntry(text, &globals.parsePos);
        const std::string name(entry.name);
        if (!lookUp(globals.catalogue, name)) continue;

        // A factory that creates nothing is skipped, unless it ran out of
        // memory: a Stack restored in part would then be saved in part.
        errno = 0;
        Effect* effect = createEffect(globals, record, name);
        // Leaves early with the text uncleared, stackCount not updated and the effects made so far
        // still in the Stack. errno was zeroed just before, so an older ENOMEM cannot lead here.
        if (!effect && errno == ENOMEM) return kResultOutOfMemory;
        if (!effect) continue;
        try {
            effect->setSettings(std::string(entry.settings));
            effect->loadSettings();
            globals.stack->effects.push_back(effect);
        } catch (...) {
            // Until push_back succeeds the Stack does not own the effect, so it has to be
            // destroyed here before the exception goes on.
            effect->destroy(1);
            throw;
        }
    }
    globals.parsePos = 0;
    if (globals.stackText) globals.stackText->clear();
    // Taken from the list, not counted in the loop, since the Stack may have held effects before.
    globals.stackCount = static_cast<uint32_t>(globals.stack->effects.size());
    return 0;
}

void destroyStack(FilterGlobals& globals) {
    if (globals.stack) {
        // Deleting the Stack frees only the pointers, so the effects go first. The pointers are
        // then nulled, which makes a second call harmless.
        destroyEffects(globals.stack->effects);
        delete globals.stack;
        globals.stack = nullptr;
    }
    delete globals.stackText;
    globals.stackText = nullptr;
    globals.stackCount = 0;
}

void clearStack(FilterGlobals& globals) {
    // Unlike destroyStack, this keeps the Stack object and the Stack text, so effects can be added
    // again at once.
    if (globals.stack) destroyEffects(globals.stack->effects);
    globals.stackCount = 0;
}

}  // namespace kivo::filter
