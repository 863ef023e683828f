#include "kivo/framework/Module.h"

namespace kivo {

PluginList& pluginList() {
    static PluginList list;
    return list;
}

void registerEffect(const std::string& name, EffectFactory factory) { pluginList().push_back({name, factory}); }

}  // namespace kivo
