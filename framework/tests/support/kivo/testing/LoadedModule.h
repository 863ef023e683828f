// An effect module loaded the way the filter loads it: dlopen of the built
// .plug, AddPlugins, the factories of its PluginList. Effects are released
// through destroy(1) before the module is unloaded.
#pragma once

#include <dlfcn.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kivo/framework/Effect.h"

namespace kivo::testing {

struct EffectDeleter {
    void operator()(Effect* effect) const {
        if (effect) effect->destroy(1);
    }
};
using EffectHandle = std::unique_ptr<Effect, EffectDeleter>;

class LoadedModule {
public:
    explicit LoadedModule(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_) throw std::runtime_error(dlerror());
        auto addPlugins = reinterpret_cast<AddPluginsProc>(dlsym(handle_, kAddPluginsExport));
        if (!addPlugins) throw std::runtime_error("no AddPlugins in " + path);
        count_ = addPlugins(&list_);
    }
    ~LoadedModule() { dlclose(handle_); }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // The library handle: what the module's resources are found by.
    void* library() const { return handle_; }
    int32_t count() const { return count_; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const PluginEntry& entry : *list_) out.push_back(entry.name);
        return out;
    }
    EffectHandle create(const std::string& name, int32_t width, int32_t height) const {
        for (const PluginEntry& entry : *list_)
            if (entry.name == name) return EffectHandle(entry.factory(width, height, 0));
        throw std::runtime_error("no effect " + name);
    }

private:
    void* handle_;
    const PluginList* list_ = nullptr;
    int32_t count_ = 0;
};

// Loads settings the way the filter does, and saves them back.
inline void loadSettings(Effect& effect, const std::string& text) {
    effect.setSettings(text);
    effect.loadSettings();
}
inline std::string savedSettings(Effect& effect) {
    effect.clearSettings();
    effect.saveSettings();
    return effect.settings;
}

// A preview at the given scale, its rectangles left empty.
inline PreviewInfo previewAt(double scale) {
    PreviewInfo info{};
    info.scale = scale;
    return info;
}

}  // namespace kivo::testing
