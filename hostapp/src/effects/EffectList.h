// filterhost effects [--plugin FILE.8bf]: every effect of the modules beside
// the filter, with its module and its entry in a Stack text at its
// defaults, as its factory makes it and its own saveSettings writes it.
//
// Without --plugin the filter is the one the build lays out beside the
// program (../plugin/KivoStack.8bf).
#pragma once

namespace kivo::hostapp {

inline constexpr const char* kEffectsCommand = "effects";

// Runs the command line whose first argument is kEffectsCommand; answers
// the exit status.
int effectListMain(int argc, char** argv);

}  // namespace kivo::hostapp
