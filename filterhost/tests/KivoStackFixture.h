// The fixture of the real filter's tests: a copy of the install folder per
// test, so that its data file and modules are the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "images/ImageFile.h"

namespace kivo::filterhost::test {
using namespace kivo::hostkit;

namespace fs = std::filesystem;

inline const std::string kInstallFolder = KIVO_PLUGIN_DIR;
inline const std::string kSamplePhoto = KIVO_SAMPLE_PHOTO;
inline const char* const kTooSmall =
    "[Error] The current image is too small for Kivo to process. Please enlarge the image canvas size";

class KivoStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(plugin() + "/Data");
        fs::create_directories(plugin() + "/KivoPlgs");
        fs::copy_file(kInstallFolder + "/KivoStack.8bf", filter());
        for (const auto& module : fs::directory_iterator(kInstallFolder + "/KivoPlgs"))
            if (module.path().extension() == ".plug")
                fs::copy_file(module.path(), plugin() + "/KivoPlgs/" + module.path().filename().string());
    }

    std::string plugin() const { return folder_.path("plugin"); }
    std::string filter() const { return plugin() + "/KivoStack.8bf"; }
    std::string dataFile() const { return plugin() + "/Data/KivoStack.dat"; }
    bool hasModule(const std::string& name) const { return exists(plugin() + "/KivoPlgs/" + name); }
    // The data file a run under window leaves for the Stack text.
    void seedStack(const std::string& window, const std::string& stackText) const {
        std::string text = window + ":0:1:1:Custom:" + stackText;
        writeBytes(dataFile(), std::vector<uint8_t>(text.begin(), text.end()));
    }

    std::string input(const std::string& name, const Document& document) const {
        writeImageFile(folder_.path(name), document, {});
        return folder_.path(name);
    }
    ProcessResult run(std::vector<std::string> arguments, const ProcessOptions& options = {}) const {
        arguments.insert(arguments.begin(), {"run", "--plugin", filter()});
        return runFilterhost(arguments, options);
    }

    ScratchFolder folder_;
};

}  // namespace kivo::filterhost::test
