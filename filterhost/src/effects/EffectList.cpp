#include "effects/EffectList.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/ExitStatus.h"
#include "cli/Say.h"
#include "kivo/resources/DescriptionCheck.h"
#include "kivo/resources/Resources.h"
#include "kivo/system/FileSearch.h"
#include "kivo/system/Library.h"

namespace kivo::filterhost {

namespace {

constexpr const char* kModulesFolder = "KivoPlgs";

std::string defaultFilter() {
    return system::folderOf(system::moduleFileName(reinterpret_cast<const void*>(&effectListMain))) +
           "/../plugin/KivoStack.8bf";
}

std::string boundText(int32_t value) {
    return value == resources::kFilterAreaBound ? "filter area" : std::to_string(value);
}

std::string defaultText(const ParameterDescription& parameter) {
    if (parameter.defaultShare > 0) {
        char share[32];
        std::snprintf(share, sizeof share, "%g", parameter.defaultShare);
        return share + std::string(" x filter area");
    }
    if (parameter.letters) return std::string(1, static_cast<char>(parameter.defaultValue));
    return std::to_string(parameter.defaultValue);
}

// name, codec, default, meaning, then its letters or its bounds and slider.
std::string parameterLine(const ParameterDescription& parameter) {
    std::string range =
        parameter.letters ? parameter.letters : boundText(parameter.lower) + " ... " + boundText(parameter.upper);
    if (parameter.control == ParameterControl::slider) {
        const bool logarithmic =
            parameter.mapping == SliderMapping::area || parameter.mapping == SliderMapping::areaPair;
        range += logarithmic ? ", logarithmic slider" : ", linear slider";
    }
    std::string line = "    " + std::string(parameter.name);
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

std::string listEffects(const std::string& folder, std::vector<std::string>& problems) {
    auto files = system::findFiles(folder, "*.plug");
    if (!files) throw std::runtime_error("cannot search the modules folder " + folder);
    std::sort(files->begin(), files->end());
    std::string text;
    for (const std::string& file : *files) {
        system::LibraryHandle library = system::loadLibrary(folder + "/" + file);
        if (!library) {
            problems.push_back(file + ": " + system::lastLoadError());
            continue;
        }
        const resources::EffectDescriptions descriptions = resources::effectDescriptions(library);
        for (const EffectDescription* effect : descriptions.sound) text += effectText(*effect, file);
        for (const resources::DamagedDescription& damaged : descriptions.damaged)
            problems.push_back(file + ": a damaged description: " + damaged.problem);
        if (!descriptions.tableProblem.empty())
            problems.push_back(file + ": " + descriptions.tableProblem);
        else if (descriptions.sound.empty() && descriptions.damaged.empty())
            problems.push_back(file + ": describes no effect");
        system::releaseLibrary(library);
    }
    return text;
}

int effectListMain(int argc, char** argv) {
    std::string plugin;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(usage(kEffectsCommand).c_str(), stdout);
            return kExitSuccess;
        }
        if (argument == "--plugin" && i + 1 < argc) {
            plugin = argv[++i];
            continue;
        }
        say(argument == "--plugin" ? "--plugin needs a value" : "unknown option " + argument);
        std::fputs(usage(kEffectsCommand).c_str(), stderr);
        return kExitBadArguments;
    }
    if (plugin.empty()) plugin = defaultFilter();
    if (!std::filesystem::is_regular_file(plugin)) {
        say(plugin + ": no such filter");
        return kExitPluginError;
    }
    std::vector<std::string> problems;
    try {
        std::fputs(listEffects(system::folderOf(plugin) + "/" + kModulesFolder, problems).c_str(), stdout);
    } catch (const std::runtime_error& error) {
        say(error.what());
        return kExitPluginError;
    }
    for (const std::string& problem : problems) say(problem + " (not listed)");
    return problems.empty() ? kExitSuccess : kExitPluginError;
}

}  // namespace kivo::filterhost
