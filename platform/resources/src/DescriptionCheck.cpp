/*
 * Sorts the effect records of a library's resource table into sound and damaged ones. Control goes
 * from the table to each record, then to the record's parameters, and a pointer is followed only
 * after LibraryMemory has found its target inside the library. That makes the order of the tests
 * matter: moving a read ahead of its test could crash on a damaged record. The first problem found
 * ends the check of a record, and an empty problem text means sound.
 */
#include "kivo/resources/DescriptionCheck.h"

#include <cstring>

#include "LibraryMemory.h"

namespace kivo::resources {

namespace {

std::string quoted(const char* text) { return "\"" + std::string(text) + "\""; }

// Whether value is one of letters' "x=meaning" items, joined by ", ".
bool isLetter(const char* letters, int32_t value) {
    // With letters "o=Light, c=Dark" and value 99 ('c'), the first item fails, the search for ", "
    // steps to "c=Dark" and that matches. A value outside 0 to 255 matches nothing.
    for (const char* item = letters; item && *item;) {
        if (static_cast<unsigned char>(*item) == value && item[1] == '=') return true;
        item = std::strstr(item, ", ");
        if (item) item += 2;
    }
    return false;
}

std::string parameterProblem(const ParameterDescription& parameter, const LibraryMemory& memory) {
    if (!memory.holdsString(parameter.name) || !*parameter.name) return "no name";
    if (!memory.holdsString(parameter.meaning) || !*parameter.meaning) return "no meaning";
    if (parameter.letters && !memory.holdsString(parameter.letters)) return "letters outside the module";
    // A damaged record can hold any byte here, so each is compared with the last enumerator; one
    // added after it must replace it in this test.
    if (parameter.codec > ParameterCodec::byte || parameter.control > ParameterControl::itemCombo ||
        parameter.mapping > SliderMapping::exact)
        return "an unknown codec, control or slider";
    // A letter parameter ends here: its bounds and share are not looked at.
    if (parameter.letters) {
        if (!isLetter(parameter.letters, parameter.defaultValue)) return "a default that is none of its letters";
        return {};
    }
    const bool areaBound = parameter.upper == kFilterAreaBound;
    const std::string bounds = "bounds " + std::to_string(parameter.lower) + " ... " +
                               (areaBound ? std::string("filter area") : std::to_string(parameter.upper));
    // The area mark is -1, so a plain comparison would reject a lower bound of 0.
    if (areaBound ? parameter.lower < 0 : parameter.lower > parameter.upper)
        return "lower bound above upper bound (" + bounds + ")";
    if (parameter.defaultShare != 0) {
        // Written as a negated range so that NaN, which fails every comparison, is refused too.
        if (!(parameter.defaultShare > 0 && parameter.defaultShare <= 1))
            return "a default share of the filter area outside 0 ... 1";
        return {};
    }
    // The filter area is not known here, so under an area bound only the lower limit can be
    // tested.
    if (parameter.defaultValue < parameter.lower || (!areaBound && parameter.defaultValue > parameter.upper))
        return "default " + std::to_string(parameter.defaultValue) + " outside its " + bounds;
    return {};
}

DamagedDescription describedProblem(const void* record, uint32_t index, const LibraryMemory& memory) {
    const std::string which = "description " + std::to_string(index + 1) + " of its table";
    if (!memory.holds(record, sizeof(EffectDescription))) return {"", which + ": outside the module"};
    const auto& effect = *static_cast<const EffectDescription*>(record);
    if (!memory.holdsString(effect.name) || !*effect.name) return {"", which + ": no name"};
    const std::string name = effect.name;
    // The size is multiplied in 64 bits, since a wrapped 32-bit product could look small enough to
    // pass. With no parameters the pointer is not examined and may be null.
    if (effect.parameterCount != 0 &&
        !memory.holds(effect.parameters, uint64_t(effect.parameterCount) * sizeof(ParameterDescription)))
        return {name, quoted(effect.name) + ": " + std::to_string(effect.parameterCount) +
                          " parameters, more than its description holds"};
    for (uint32_t i = 0; i < effect.parameterCount; ++i) {
        const ParameterDescription& parameter = effect.parameters[i];
        if (std::string problem = parameterProblem(parameter, memory); !problem.empty()) {
            // The name is tested again because it may itself be the problem and then must not be
            // quoted.
            const bool named = memory.holdsString(parameter.name) && *parameter.name;
            const std::string which = named ? " (" + quoted(parameter.name) + ")" : "";
            return {name, quoted(effect.name) + ": parameter " + std::to_string(i + 1) + which + ": " + problem};
        }
    }
    return {name, ""};
}

}  // namespace

const std::string* EffectDescriptions::damage(const std::string& name) const {
    // The result points into the damaged list, so it holds only while that list is unchanged.
    for (const DamagedDescription& description : damaged)
        if (description.name == name) return &description.problem;
    return nullptr;
}

EffectDescriptions effectDescriptions(void* library) {
    EffectDescriptions result;
    const LibraryMemory memory(library);
    const ResourceTable* table = resourceTable(library);
    if (!table) {
        // A null table has two causes; only an exported table that was refused is a problem, while
        // a library without one yields an empty result.
        if (exportedTable(library)) result.tableProblem = "its resource table reaches outside it";
        return result;
    }
    for (uint32_t i = 0; i < table->count; ++i) {
        const ResourceEntry& entry = table->entries[i];
        if (entry.type != kTypeEffect) continue;
        DamagedDescription checked = describedProblem(entry.data, i, memory);
        if (checked.problem.empty())
            result.sound.push_back(static_cast<const EffectDescription*>(entry.data));
        else
            result.damaged.push_back(std::move(checked));
    }
    return result;
}

}  // namespace kivo::resources
