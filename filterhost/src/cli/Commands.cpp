/*
 * Carries out the commands that put no image through a filter: listing a folder's filters, showing
 * a filter's about box and listing the effects of its modules. Each function takes its parsed
 * command, prints listings to standard output, reports trouble through say() and returns the exit
 * status. They share no state, and a call stands on its own.
 */
#include "cli/Commands.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "cli/ExitStatus.h"
#include "cli/Say.h"
#include "desktop/Interactive.h"
#include "desktop/Pictures.h"
#include "document/Document.h"
#include "effects/EffectList.h"
#include "kivo/ui/Automation.h"
#include "modules/ModuleCatalogue.h"
#include "run/FilterResult.h"
#include "run/FilterRun.h"
#include "run/Plugin.h"

namespace kivo::filterhost {

using hostkit::Document;
using hostkit::FilterLibrary;
using hostkit::FilterListing;
using hostkit::ModuleCatalogue;
using hostkit::PluginError;
using hostkit::enableInteractiveView;
using hostkit::imageModeName;
using hostkit::listFilters;
using hostkit::newHostWindowId;
using hostkit::resultMeaning;
using hostkit::writeWindowPicture;


int listFilterFolder(const ListCommand& command) {
    std::vector<std::string> problems;
    std::vector<FilterListing> filters;
    try {
        // Only a PluginError ends the command here. Trouble noted in problems leaves the other
        // filters listed but still turns the exit status into kExitPluginError.
        filters = listFilters(command.folder, problems);
    } catch (const PluginError& error) {
        say(error.what());
        return kExitPluginError;
    }
    for (const std::string& problem : problems) say(problem + " (not listed)");
    for (const FilterListing& filter : filters) {
        std::string modes;
        for (int16_t mode : filter.modes) modes += (modes.empty() ? "" : ", ") + imageModeName(mode);
        // One line per filter, its fields separated by tabs: category and name, file, then the
        // modes if the filter states them.
        std::printf("%s > %s\t%s%s%s\n", filter.category.c_str(), filter.name.c_str(), filter.file.c_str(),
                    filter.hasModes ? "\tmodes: " : "", modes.c_str());
    }
    if (filters.empty()) say("no filters in " + command.folder);
    return problems.empty() ? kExitSuccess : kExitPluginError;
}

bool loadFilterLibrary(const std::string& path, std::optional<FilterLibrary>& library) {
    try {
        // Built in place in the caller's optional, so the caller owns the library and it holds a
        // value only when this returns true.
        library.emplace(path);
        return true;
    } catch (const PluginError& error) {
        say(error.what());
        return false;
    }
}

int showAboutBox(const AboutCommand& command) {
    std::optional<FilterLibrary> library;
    if (!loadFilterLibrary(command.plugin, library)) return kExitPluginError;
    // With --png, or without a display, the box is drawn headless: written
    // out, then closed with a click as a user closes it.
    bool pictureWritten = false;
    // With --png the && stops early, and the interactive view is not even tried.
    const bool inWindow = !command.png && enableInteractiveView();
    if (!inWindow) {
        // The driver holds references to locals of this function, so it must be removed before
        // returning; that happens right after the filter's entry point comes back.
        ui::automation::setModalDriver([&](ui::WindowHandle box) {
            // The picture is taken before the click, which closes the box.
            if (command.png) pictureWritten = writeWindowPicture(box, *command.png);
            const ui::Point centre{ui::getClientRect(box).width() / 2, ui::getClientRect(box).height() / 2};
            ui::automation::mousePress(box, centre);
            ui::automation::mouseRelease(box, centre);
        });
    }
    PlatformData platform{newHostWindowId(getpid())};
    AboutRecord record{nullptr, &platform};
    intptr_t data = 0;
    // Starts at 0, so a filter that leaves the result alone counts as successful.
    int16_t result = 0;
    library->entry()(kSelectorAbout, &record, &data, &result);
    ui::automation::setModalDriver(nullptr);
    if (result != 0) {
        say("the filter answered " + std::to_string(result) + " " + resultMeaning(result) + " to the about request");
        return kExitFilterError;
    }
    // pictureWritten is false both when the driver never ran and when writing failed, hence one
    // message for the two. A filter error has already returned by now.
    if (command.png && !pictureWritten) {
        say(*command.png + ": the about box was not shown, or its picture could not be written");
        return kExitOutputError;
    }
    if (!inWindow && !command.png) say("no display: the about box was drawn without one; --png OUT saves it");
    return kExitSuccess;
}

int listModuleEffects(const EffectsCommand& command) {
    if (!std::filesystem::is_regular_file(command.plugin)) {
        say(command.plugin + ": no such filter");
        return kExitPluginError;
    }
    const ModuleCatalogue catalogue(command.plugin);
    if (!catalogue.searched()) {
        say("cannot search the modules folder " + catalogue.folder());
        return kExitPluginError;
    }
    // A copy, also passed to listEffects and reported only after the listing is printed. Any entry
    // makes the command return kExitPluginError although the effects were listed.
    std::vector<std::string> problems = catalogue.problems();
    std::fputs(listEffects(catalogue, problems).c_str(), stdout);
    for (const std::string& problem : problems) say(problem + " (not listed)");
    return problems.empty() ? kExitSuccess : kExitPluginError;
}

}  // namespace kivo::filterhost
