/*
 * Builds the text that lists a catalogue's effects with their parameters. listEffects walks the
 * modules and takes the descriptions from each one's library; effectText turns a sound description
 * into a heading, a parameterLine for each parameter and a line of default settings. The helpers
 * only format and share no state. Besides the returned text, the one result is the caller's
 * problems list, which is appended to and not cleared.
 */
#include "effects/EffectList.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kivo/resources/DescriptionCheck.h"
#include "kivo/resources/Resources.h"

namespace kivo::filterhost {

namespace {

std::string boundText(int32_t value) {
    return value == resources::kFilterAreaBound ? "filter area" : std::to_string(value);
}

// A letter of a byte setting with the code the settings text stores: "l (108)".
std::string letterWithCode(char letter) {
    // The cast keeps a code above 127 positive where char is signed: 0xE9 prints as 233, not -23.
    return std::string(1, letter) + " (" + std::to_string(static_cast<unsigned char>(letter)) + ")";
}

// The letters' meanings ("l=kept, s=...") with each letter's code.
std::string lettersText(const std::string& letters) {
    std::string text;
    for (size_t i = 0; i < letters.size(); ++i) {
        // A letter counts only when '=' follows it and it stands first or after a space, so
        // "l=kept, s=cut" becomes "l (108)=kept, s (115)=cut" and the words stay as they are.
        const bool letterStarts = i + 1 < letters.size() && letters[i + 1] == '=' && (i == 0 || letters[i - 1] == ' ');
        text += letterStarts ? letterWithCode(letters[i]) : std::string(1, letters[i]);
    }
    return text;
}

std::string defaultText(const ParameterDescription& parameter) {
    // A positive share goes before the fixed default: 0.5 prints as "0.5 x filter area", whatever
    // defaultValue holds.
    if (parameter.defaultShare > 0) {
        char share[32];
        std::snprintf(share, sizeof share, "%g", parameter.defaultShare);
        return share + std::string(" x filter area");
    }
    if (parameter.letters) return letterWithCode(static_cast<char>(parameter.defaultValue));
    return std::to_string(parameter.defaultValue);
}

// name, codec, default, meaning, then its letters or its bounds and slider.
std::string parameterLine(const ParameterDescription& parameter) {
    std::string range =
        parameter.letters ? lettersText(parameter.letters) : boundText(parameter.lower) + " ... " + boundText(parameter.upper);
    if (parameter.control == ParameterControl::slider) {
        const bool logarithmic =
            parameter.mapping == SliderMapping::area || parameter.mapping == SliderMapping::areaPair;
        range += logarithmic ? ", logarithmic slider" : ", linear slider";
    }
    std::string line = "    " + std::string(parameter.name);
    // Pads to column 22, where the text of the settings line starts too; a name that reaches that
    // far still gets one space after it.
    line.resize(std::max<size_t>(line.size() + 1, 22), ' ');
    line += parameter.codec == ParameterCodec::byte ? "byte    " : "number  ";
    return line + "default " + defaultText(parameter) + "; " + parameter.meaning + " (" + range + ")\n";
}

std::string effectText(const EffectDescription& effect, const std::string& module) {
    std::string text = effect.name + std::string("  [") + module + "]\n";
    for (uint32_t i = 0; i < effect.parameterCount; ++i) text += parameterLine(effect.parameters[i]);
    const std::string settings = resources::defaultSettings(effect, kListingWidth * kListingHeight);
    return text + "    settings          " + (settings.empty() ? std::string("none") : settings) + "\n";
}

}  // namespace

std::string listEffects(const hostkit::ModuleCatalogue& catalogue, std::vector<std::string>& problems) {
    std::string text;
    for (const hostkit::CatalogueModule& module : catalogue.modules()) {
        const resources::EffectDescriptions descriptions = resources::effectDescriptions(module.library);
        for (const EffectDescription* effect : descriptions.sound) text += effectText(*effect, module.file);
        // A module with damaged descriptions does describe effects, so it is not named here.
        if (descriptions.sound.empty() && descriptions.damaged.empty())
            problems.push_back(module.file + ": describes no effect");
    }
    return text;
}

}  // namespace kivo::filterhost
