/*
 * Loads the module libraries in the folder beside a filter and records the effects they register,
 * with their factories and descriptions. The constructor does all the loading; afterwards the
 * lists stay unchanged and the lookups only read them. A module that fails is released at once and
 * leaves a line in the problems, while one that is kept stays loaded until the destructor, since
 * the recorded factories lead into it.
 */
#include "modules/ModuleCatalogue.h"

#include <algorithm>
#include <cctype>

#include "kivo/resources/DescriptionCheck.h"
#include "kivo/system/FileSearch.h"

namespace kivo::hostkit {

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Levenshtein distance.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // One row stands for the whole table: row[j] still holds the value from the line above,
        // row[j - 1] is already new, and diagonal keeps the old row[j - 1] that was overwritten.
        // "blr" to "blur" gives 1.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Why the library at path could not be loaded, without the path the loader's message begins with.
std::string loadProblem(const std::string& path, std::string why) {
    if (why.rfind(path + ": ", 0) == 0) why.erase(0, path.size() + 2);
    return why;
}

const EffectDescription* describedIn(const resources::EffectDescriptions& descriptions, const std::string& name) {
    for (const EffectDescription* described : descriptions.sound)
        if (described->name && described->name == name) return described;
    return nullptr;
}

}  // namespace

ModuleCatalogue::ModuleCatalogue(const std::string& pluginPath)
    : folder_(system::folderOf(pluginPath) + "/" + kModulesFolderName) {
    auto files = system::findFiles(folder_, kModulePattern);
    searched_ = files.has_value();
    // searched_ stays false here, which tells a folder that could not be searched from one without
    // modules.
    if (!files) return;
    // Sorted by name, so that the load order, and with it which of two equal effect names find
    // returns, does not depend on the directory's order.
    std::sort(files->begin(), files->end());
    for (const std::string& file : *files) {
        std::string why;
        system::LibraryHandle library = system::loadLibrary(folder_ + "/" + file, &why);
        auto addPlugins = reinterpret_cast<AddPluginsProc>(system::findExport(library, kAddPluginsExport));
        const PluginList* list = nullptr;
        if (!addPlugins || addPlugins(&list) <= 0 || !list) {
            problems_.push_back(library ? file + ": registers no effect" : file + ": " + loadProblem(folder_ + "/" + file, why));
            system::releaseLibrary(library);
            continue;
        }
        const resources::EffectDescriptions descriptions = resources::effectDescriptions(library);
        // A bad table drops the whole module, whereas a single damaged description below costs
        // only that effect.
        if (!descriptions.tableProblem.empty()) {
            problems_.push_back(file + ": " + descriptions.tableProblem);
            system::releaseLibrary(library);
            continue;
        }
        // From here on the destructor releases the library; the branches above had to do it
        // themselves.
        modules_.push_back({file, library});
        for (const PluginEntry& entry : *list) {
            if (const std::string* damage = descriptions.damage(entry.name))
                problems_.push_back(file + ": a damaged description: " + *damage);
            else
                effects_.push_back({entry.name, file, entry.factory, library, describedIn(descriptions, entry.name)});
        }
    }
}

ModuleCatalogue::~ModuleCatalogue() {
    for (const CatalogueModule& module : modules_) system::releaseLibrary(module.library);
}

const EffectDescription* ModuleCatalogue::description(const std::string& name) const {
    const CatalogueEffect* effect = find(name);
    return effect ? effect->description : nullptr;
}

const CatalogueEffect* ModuleCatalogue::find(const std::string& name) const {
    for (const CatalogueEffect& effect : effects_)
        if (effect.name == name) return &effect;
    return nullptr;
}

const CatalogueEffect* ModuleCatalogue::findIgnoringCase(const std::string& name) const {
    // Exact first, so that with "Blur" and "blur" both known each is found under its own name.
    if (const CatalogueEffect* exact = find(name)) return exact;
    for (const CatalogueEffect& effect : effects_)
        if (lowerCase(effect.name) == lowerCase(name)) return &effect;
    return nullptr;
}

std::optional<std::string> ModuleCatalogue::nearest(const std::string& name) const {
    std::optional<std::string> best;
    // One past the largest distance allowed: a 4-letter name may be 3 edits away, a 15-letter one
    // 5. The strict comparison below keeps the first effect among equals.
    size_t bestDistance = std::max<size_t>(3, name.size() / 3) + 1;
    for (const CatalogueEffect& effect : effects_) {
        const size_t distance = editDistance(lowerCase(name), lowerCase(effect.name));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = effect.name;
        }
    }
    return best;
}

std::string ModuleCatalogue::names() const {
    std::string text;
    for (const CatalogueEffect& effect : effects_) text += (text.empty() ? "" : ", ") + effect.name;
    return text;
}

}  // namespace kivo::hostkit
