/*
 * Keeps one list of effects, created on first use, which registerEffect extends in call order.
 */
#include "kivo/framework/Module.h"

namespace kivo {

PluginList& pluginList() {
    static PluginList list;
    return list;
}

void registerEffect(const EffectDescription& effect, EffectFactory factory) {
    pluginList().push_back({effect.name, factory});
}

}  // namespace kivo
