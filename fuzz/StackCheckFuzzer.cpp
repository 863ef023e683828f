// The host's Stack check against the filter: whatever a text, when the host
// finds nothing wrong with it, the filter restores exactly the effects the
// host listed (the names the dialog is then to show), from the text and from
// the Stack file the host makes of it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "modules/EffectCatalogue.h"
#include "modules/StackCheck.h"
#include "persistence/StackFile.h"
#include "stack/EffectStack.h"
#include "support/CodecEffects.h"
#include "support/Check.h"

using kivo::fuzz::CodecStack;

namespace {

std::vector<std::string> namesOf(const std::vector<kivo::Effect*>& effects) {
    std::vector<std::string> names;
    for (const kivo::Effect* effect : effects) names.push_back(effect->name);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CodecStack filter;
    // What the host may call known: a name whose factory creates an effect.
    const kivo::hostkit::EffectNames names{[&filter](const std::string& name) {
                                               return name != "Null" && filter.globals.catalogue->entries.count(name) != 0;
                                           },
                                           {}};
    if (kivo::hostkit::whyStackIsBad(text, names)) return 0;

    std::vector<std::string> listed;
    for (const kivo::hostkit::StackEntry& entry : kivo::hostkit::splitStackText(text)) listed.push_back(entry.name);
    *filter.globals.stackText = text;
    kivo::filter::restoreStack(filter.globals, filter.record);
    KIVO_FUZZ_CHECK(namesOf(filter.effects()) == listed);

    CodecStack fromFile;
    kivo::filter::readStackFile(fromFile.globals, fromFile.record, kivo::hostkit::stackFileContent(text));
    KIVO_FUZZ_CHECK(namesOf(fromFile.effects()) == listed);
    return 0;
}
