// The modules beside a filter and their effects, as the filter finds them:
// the modules folder beside the filter's library, every module file in it (by
// name), and each one's PluginList. The modules stay loaded while the
// catalogue lives, so that its factories and resources can be used. The
// host's one loader of modules: its checks, listings and panels use it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kivo/framework/Effect.h"
#include "kivo/resources/Resources.h"
#include "kivo/system/Library.h"

namespace kivo::hostkit {

struct CatalogueEffect {
    std::string name;
    std::string module;  // the module's file name
    EffectFactory factory = nullptr;
    system::LibraryHandle library = nullptr;
    const EffectDescription* description = nullptr;  // null where the module describes it not
};

struct CatalogueModule {
    std::string file;  // the module's file name
    system::LibraryHandle library = nullptr;
};

class ModuleCatalogue {
public:
    // Loads the modules beside the filter library pluginPath. Modules that
    // cannot be loaded or register nothing are named in problems().
    explicit ModuleCatalogue(const std::string& pluginPath);
    ~ModuleCatalogue();
    ModuleCatalogue(const ModuleCatalogue&) = delete;
    ModuleCatalogue& operator=(const ModuleCatalogue&) = delete;

    const std::string& folder() const { return folder_; }
    // The modules that registered effects, by file name, and their effects.
    const std::vector<CatalogueModule>& modules() const { return modules_; }
    const std::vector<CatalogueEffect>& effects() const { return effects_; }
    const std::vector<std::string>& problems() const { return problems_; }
    bool searched() const { return searched_; }

    // The description of the effect of exactly that name, or null.
    const EffectDescription* description(const std::string& name) const;

    // The effect of exactly that name, or of that name in another case.
    const CatalogueEffect* find(const std::string& name) const;
    const CatalogueEffect* findIgnoringCase(const std::string& name) const;
    // The known name closest to name (fewest edits, ignoring case), for a
    // "did you mean" hint; nothing when none is near.
    std::optional<std::string> nearest(const std::string& name) const;
    // Every name, comma-separated.
    std::string names() const;

private:
    std::string folder_;
    bool searched_ = false;
    std::vector<CatalogueModule> modules_;
    std::vector<CatalogueEffect> effects_;
    std::vector<std::string> problems_;
};

}  // namespace kivo::hostkit
