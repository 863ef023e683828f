// The Stack: the ordered effects the user built, and its one-line text form.
//
// Stack text: the entries one after another, each `name,settings` (the
// settings text ends with ";") or `name;` when the settings are empty, e.g.
// A,5,20;B; — the count is stored beside it, not in it.
#pragma once

#include <string>
#include <vector>

#include "state/FilterGlobals.h"
#include "kivo/framework/Effect.h"

namespace kivo::filter {

// Owned effects in order of application; destroyed only through destroy(1).
struct EffectStack {
    std::vector<Effect*> effects;
};

// Creates an effect of a catalogued name for the record's filter area; null
// when the name is unknown or its factory creates nothing.
Effect* createEffect(const FilterGlobals& globals, const FilterRecord& record, const std::string& name);

// Appends a new effect; answers the index of the last effect.
int32_t appendEffect(FilterGlobals& globals, const FilterRecord& record, const std::string& name);
// Inserts a new effect before index; answers index.
int32_t insertEffect(FilterGlobals& globals, const FilterRecord& record, int32_t index, const std::string& name);
void removeEffect(FilterGlobals& globals, int32_t index);
// Takes the effect at from out of the Stack and puts it back at to (an index
// of the Stack without it).
void moveEffect(FilterGlobals& globals, int32_t from, int32_t to);

// The Stack text of the effects, re-serialising those that ask for it.
std::string stackTextOf(const std::vector<Effect*>& effects);

// Writes the Stack into globals.stackText; with destroy, also destroys every
// effect and the Stack.
void saveStackText(FilterGlobals& globals, bool destroy);

// Appends to the Stack the effects of globals.stackText; unknown names and
// effects that cannot be created are dropped. Empties the text afterwards.
// Answers 0, or −108 when an effect cannot be created for lack of memory
// (the caller then discards the Stack: one restored in part would be saved
// in part).
int16_t restoreStack(FilterGlobals& globals, const FilterRecord& record);

// Destroys every effect in order, then the Stack and the Stack text.
void destroyStack(FilterGlobals& globals);

// Destroys every effect and leaves an empty Stack.
void clearStack(FilterGlobals& globals);

}  // namespace kivo::filter
