// A private install folder for benchmarks that run the filter: the built
// filter and every built module, an empty Data folder, so that the build's own
// data file is never touched.
#pragma once

#include <filesystem>
#include <system_error>

inline bool makeInstallFolder(const std::filesystem::path& plugin) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(plugin / "Data", error);
    fs::create_directories(plugin / "KivoPlgs", error);
    fs::copy_file(KIVO_PLUGIN_DIR "/KivoStack.8bf", plugin / "KivoStack.8bf", error);
    if (error) return false;
    for (const auto& module : fs::directory_iterator(KIVO_MODULE_DIR, error))
        if (module.path().extension() == ".plug") fs::copy_file(module.path(), plugin / "KivoPlgs" / module.path().filename(), error);
    return !error;
}
