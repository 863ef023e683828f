// Compiled into every module: the module's single export.
#include "kivo/framework/Module.h"

extern "C" __attribute__((visibility("default"))) int32_t AddPlugins(const kivo::PluginList** out) {
    kivo::registerEffects();
    *out = &kivo::pluginList();
    return static_cast<int32_t>(kivo::pluginList().size());
}
