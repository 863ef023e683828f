// The module side of registration: each module defines registerEffects(),
// which calls registerEffect once per effect in its fixed order.
#pragma once

#include <new>
#include <string>

#include "kivo/framework/Effect.h"

namespace kivo {

// The module's list of effects, filled by registerEffect.
PluginList& pluginList();
void registerEffect(const std::string& name, EffectFactory factory);

// Defined by each module.
void registerEffects();

// The factory of a concrete effect T(width, height, flags): null when the
// allocation or the constructor fails.
template <class T>
Effect* createEffect(int32_t width, int32_t height, int32_t flags) {
    try {
        return new (std::nothrow) T(width, height, flags);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace kivo
