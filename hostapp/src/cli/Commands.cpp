/*
 * Carries out a parsed command and turns its outcome into an exit status. filterhostMain is the
 * outer frame: it parses, picks the command and catches what the commands let through. A run loads
 * the plug-in once and puts the pairs through one FilterSession in order: read, prepare, filter,
 * write. The first pair that fails ends the loop, and outputs already written stay. Messages go to
 * stderr, which leaves stdout to the listing, the usage and the version.
 */
#include "cli/Commands.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>

#include "cli/ExitStatus.h"
#include "document/Document.h"
#include "images/ImageFile.h"
#include "run/FilterResult.h"
#include "run/FilterRun.h"
#include "run/Plugin.h"
#include "services/Answers.h"
#include "services/Interrupt.h"

#ifndef KIVO_VERSION
#define KIVO_VERSION "unknown"
#endif

namespace kivo::hostapp {

namespace {

void say(const std::string& message) { std::fprintf(stderr, "filterhost: %s\n", message.c_str()); }

using Clock = std::chrono::steady_clock;

// steady_clock does not jump when the system time is set, so a duration cannot come out negative.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string rectText(const Rect16& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
}

// Prepares the document of one pair for its run; an exit status, or success.
int prepareDocument(const RunCommand& command, const std::string& output, Document& document, Rect16& rect) {
    if (command.mode) {
        document.imageMode = *command.mode;
        if (auto why = whyModeDoesNotFit(document.imageMode, document)) {
            say("--mode " + imageModeName(document.imageMode) + ": " + *why);
            return kExitBadArguments;
        }
    }
    rect = command.rect.value_or(wholeImage(document));
    // The right and bottom edges are exclusive, so they may equal the size: 0,0,800,600 fits an
    // image of 800 x 600. Left and top need no test, as parseRect keeps them at 0 or more and
    // below the opposite edges.
    if (rect.right > document.width || rect.bottom > document.height) {
        say("--rect " + rectText(rect) + ": outside the image of " + std::to_string(document.width) + " x " +
            std::to_string(document.height) + " pixels");
        return kExitBadArguments;
    }
    // Asked before the filter runs, so an output that cannot hold the image costs no filtering
    // time. The format is not empty here because parseRun has refused unknown extensions.
    if (auto why = whyFormatCannotHold(*formatForPath(output), document)) {
        say(output + ": " + *why);
        return kExitOutputError;
    }
    return kExitSuccess;
}

std::string bufferLeakText(const BufferCount& buffers) {
    return "the filter left " + std::to_string(buffers.leaked) + " buffer" + (buffers.leaked == 1 ? "" : "s") + " (" +
           std::to_string(buffers.leakedBytes) + " bytes) allocated after its run; " +
           std::to_string(buffers.allocated) + " allocated, " + std::to_string(buffers.freed) + " freed";
}

}  // namespace

// The time in seconds goes above the low 22 bits and the process number into them, so processes
// started in the same second differ as long as those bits do: second 1 and process 5 give 4194304
// + 5 = 4194309. The shift needs a 64-bit intptr_t to keep the whole time.
intptr_t newHostWindowId() {
    auto seconds = static_cast<intptr_t>(std::time(nullptr));
    return (seconds << 22) | (static_cast<intptr_t>(getpid()) & 0x3FFFFF);
}

int runFilters(const RunCommand& command) {
    if (command.dialog) {
        say("--dialog: no dialog is available: this build has no windowing layer yet");
        return kExitBadArguments;
    }
    installInterruptHandler();
    installAnswerPolicy(command.answers);

    // The optional lets the library be built inside the try and still live to the end of the
    // function. It is declared before session, so the session is destroyed first, while the
    // library whose entry it was given still exists.
    std::optional<FilterLibrary> library;
    try {
        library.emplace(command.plugin);
    } catch (const PluginError& error) {
        say(error.what());
        return kExitPluginError;
    }
    FilterSession session(library->entry(), command.hostWindow.value_or(newHostWindowId()));

    int status = kExitSuccess;
    // A leak does not stop the remaining pairs. It is remembered here and decides the exit status
    // when nothing else has failed.
    bool leaked = false;
    for (size_t pair = 0; pair < command.files.size() && status == kExitSuccess; ++pair) {
        const auto& [input, output] = command.files[pair];
        // Tested before each read, so an interrupt that came while the previous output was being
        // written still stops the next pair.
        if (interrupted()) {
            say("interrupted: " + input + " and the pairs after it were not run");
            status = kExitFilterError;
            break;
        }
        Clock::time_point readStart = Clock::now();
        Document document;
        try {
            document = readImageFile(input, command.read);
        } catch (const ImageError& error) {
            say(error.what());
            status = interrupted() ? kExitFilterError : kExitInputError;  // Ctrl-C stops a long read
            break;
        }
        double readSeconds = secondsSince(readStart);
        Rect16 rect{};
        if ((status = prepareDocument(command, output, document, rect)) != kExitSuccess) break;

        Clock::time_point runStart = Clock::now();
        RunOutcome outcome = session.run(document, RunRequest{rect, command.dialog, input});
        double runSeconds = secondsSince(runStart);
        // Reported before the result is looked at, so a run that both failed and leaked gives both
        // messages.
        if (outcome.buffers.leaked != 0) {
            say(input + ": " + bufferLeakText(outcome.buffers));
            leaked = true;
        }
        if (!outcome.succeeded()) {
            say(input + ": the filter answered " + std::to_string(outcome.result) + " " +
                resultMeaning(outcome.result) + " (" + outcome.stage + "); " + output + " is not written");
            status = kExitFilterError;
            break;
        }

        Clock::time_point writeStart = Clock::now();
        try {
            writeImageFile(output, document, command.write);
        } catch (const ImageError& error) {
            say(error.what());
            status = kExitOutputError;
            break;
        }
        if (command.timings) {
            std::fprintf(stderr, "filterhost: %s: read %.3f s, filter %.3f s, write %.3f s (%d x %d pixels)\n",
                         input.c_str(), readSeconds, runSeconds, secondsSince(writeStart), document.width,
                         document.height);
        }
    }
    // After a failure, leftover answers are no surprise, since later message boxes were not
    // reached, so the note is left out.
    if (size_t unused = unusedAnswers(); unused != 0 && status == kExitSuccess)
        say(std::to_string(unused) + " of the --answer answers were not needed");
    if (status == kExitSuccess && leaked) status = kExitBufferLeak;
    return status;
}

int listFilterFolder(const ListCommand& command) {
    std::vector<std::string> problems;
    std::vector<FilterListing> filters;
    try {
        filters = listFilters(command.folder, problems);
    } catch (const PluginError& error) {
        say(error.what());
        return kExitPluginError;
    }
    for (const std::string& problem : problems) say(problem + " (not listed)");
    for (const FilterListing& filter : filters) {
        std::string modes;
        for (int16_t mode : filter.modes) modes += (modes.empty() ? "" : ", ") + imageModeName(mode);
        // A filter without mode information gets no third column. The tabs keep the file and the
        // modes apart from names that contain spaces.
        std::printf("%s > %s\t%s%s%s\n", filter.category.c_str(), filter.name.c_str(), filter.file.c_str(),
                    filter.hasModes ? "\tmodes: " : "", modes.c_str());
    }
    // Finding nothing is just noted: without problems the status is still success.
    if (filters.empty()) say("no filters in " + command.folder);
    return problems.empty() ? kExitSuccess : kExitPluginError;
}

int filterhostMain(int argc, char** argv) {
    try {
        // argv[0], the program name, is skipped. argc must be at least 1, or the range would run
        // backwards.
        Command command = parseArguments(std::vector<std::string>(argv + 1, argv + argc));
        if (auto* help = std::get_if<HelpCommand>(&command)) {
            if (help->version)
                std::printf("filterhost %s\n", KIVO_VERSION);
            else
                std::fputs(usage().c_str(), stdout);
            return kExitSuccess;
        }
        if (auto* run = std::get_if<RunCommand>(&command)) return runFilters(*run);
        return listFilterFolder(std::get<ListCommand>(command));
    } catch (const UsageError& error) {
        // UsageError is itself a std::exception, so this handler has to stand before the general
        // one, which would report it as an internal error.
        say(error.what());
        std::fputs("run 'filterhost --help' for the usage\n", stderr);
        return kExitBadArguments;
    } catch (const std::exception& error) {
        say(std::string("internal error: ") + error.what());
        return kExitInternalError;
    }
}

}  // namespace kivo::hostapp
