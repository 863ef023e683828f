// The module side of registration: each module defines registerEffects(),
// which calls registerEffect once per effect in its fixed order.
#pragma once

#include <new>
#include <string>

#include "kivo/framework/Effect.h"

namespace kivo {

// The module's list of effects, filled by registerEffect.
PluginList& pluginList();
void registerEffect(const EffectDescription& effect, EffectFactory factory);

// The entry of an effect's description in the module's resource table.
constexpr ResourceEntry effectResource(const EffectDescription& effect) {
    return {resources::kTypeEffect, effect.dialogId, &effect};
}

// Defined by each module.
void registerEffects();

// The factory of a concrete effect T(width, height, flags): null when the
// allocation or the constructor fails, or when the effect has not bound
// every parameter its description lists.
template <class T>
Effect* createEffect(int32_t width, int32_t height, int32_t flags) {
    Effect* effect = nullptr;
    try {
        effect = new (std::nothrow) T(width, height, flags);
    } catch (...) {
        return nullptr;
    }
    if (effect && effect->parameters().size() != effect->description().parameterCount) {
        effect->destroy(1);
        return nullptr;
    }
    return effect;
}

}  // namespace kivo
