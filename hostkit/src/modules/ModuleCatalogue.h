// The effects of the modules beside a filter, as the filter finds them: the
// modules folder "KivoPlgs" beside the filter's library, every "*.plug" file
// in it, and each one's PluginList. The modules stay loaded while the
// catalogue lives, so that its factories can be called.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kivo/framework/Effect.h"
#include "kivo/system/Library.h"

namespace kivo::hostkit {

struct CatalogueEffect {
    std::string name;
    std::string module;  // the module's file name
    EffectFactory factory = nullptr;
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
    const std::vector<CatalogueEffect>& effects() const { return effects_; }
    const std::vector<std::string>& problems() const { return problems_; }
    bool searched() const { return searched_; }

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
    std::vector<system::LibraryHandle> libraries_;
    std::vector<CatalogueEffect> effects_;
    std::vector<std::string> problems_;
};

}  // namespace kivo::hostkit
