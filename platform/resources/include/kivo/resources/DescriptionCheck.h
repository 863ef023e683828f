// The check of a module's effect descriptions when it is loaded: a damaged
// description would crash whoever lists the effect or binds its parameters
// (a count beyond its array, a string outside the module) or make its panel
// clamp for ever (bounds the wrong way round), so it is found before either.
#pragma once

#include <string>
#include <vector>

#include "kivo/resources/Resources.h"

namespace kivo::resources {

struct DamagedDescription {
    std::string name;     // the effect's name, "" when even that cannot be read
    std::string problem;  // e.g. "\"Unsharp Mask\": parameter 2 (\"radius\"): lower bound 10 above upper bound 2"
};

struct EffectDescriptions {
    // Why the resource table itself cannot be read (it reaches outside the
    // module); nothing else is then known.
    std::string tableProblem;
    std::vector<const EffectDescription*> sound;  // in table order
    std::vector<DamagedDescription> damaged;

    // The problem of the damaged description of that name, or null.
    const std::string* damage(const std::string& name) const;
};

// The effect descriptions of a loaded library's resource table, each checked:
// its name non-empty, its parameters inside the module, and of each
// parameter the name and meaning non-empty, the codec, control and slider
// known, the bounds ordered (lower at most upper; an upper bound of the
// filter area with lower at least 0) and the default inside them (one of
// its letters for a letter parameter; a share of the filter area above 0
// and at most 1).
EffectDescriptions effectDescriptions(void* library);

}  // namespace kivo::resources
