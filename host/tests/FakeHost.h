// A host for the filter's tests: an install folder of its own in a temporary
// directory (a copy of the filter, the test module, Data/), the filter loaded
// from there with the platform loader, and a filter record over an in-memory
// image with handle and buffer services that count what is left allocated.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "state/FilterGlobals.h"
#include "kivo/pluginapi/PluginApi.h"
#include "kivo/ui/MessageBox.h"
#include "TestProbe.h"

namespace kivo::testing {

struct Image {
    int32_t rows = 0, columns = 0, planes = 3;
    std::vector<uint8_t> pixels;  // interleaved, rows × columns × planes
    uint8_t& at(int32_t r, int32_t c, int32_t p) { return pixels[(size_t(r) * columns + c) * planes + p]; }
};

Image makeImage(int32_t rows, int32_t columns, int32_t planes, uint8_t value);

class FakeHost {
public:
    // What goes into the install folder.
    struct Install {
        bool dataFolder = true;
        bool modulesFolder = true;
        std::vector<std::string> modules = {"TestEffects.plug"};
        // Where the modules are copied from: the test module's folder unless set.
        std::filesystem::path moduleSource;
    };
    explicit FakeHost(const Install& install);
    FakeHost() : FakeHost(Install{}) {}
    ~FakeHost();

    std::filesystem::path folder() const { return folder_; }
    std::filesystem::path dataFile() const { return folder_ / "Data" / "KivoStack.dat"; }
    void writeDataFile(const std::string& content) const;
    std::string readDataFile() const;

    // The image of the next run; the filter area is the whole image unless set.
    void setImage(const Image& image, int16_t mode = kModeRGB);
    Image& image() { return image_; }
    FilterRecord& record() { return record_; }

    // Calls PluginMain with one selector; answers its result.
    int16_t call(int16_t selector);
    // The about selector, with an about record; answers the result word,
    // which the filter must leave as it was (kUntouchedResult).
    int16_t callAbout();
    static constexpr int16_t kUntouchedResult = 12345;
    // prepare, start, continue, finish as a host does; answers the first
    // non-zero result (later stages are then skipped, as a host does).
    int16_t run(bool withDialog = false);

    intptr_t dataWord() const { return data_; }
    intptr_t window = 4242;
    // The memory the host offers, handed again at every prepare.
    int32_t maxSpace = 1 << 30;
    int64_t maxSpace64 = 0;  // none given
    bool abortAnswer = false;
    // What advanceState answers; anything but 0 delivers nothing.
    int16_t advanceAnswer = 0;

    // Message boxes shown, and the answers to give (default button when empty);
    // onBox sees each box while it is up.
    std::vector<ui::MessageBoxRequest> boxes;
    std::deque<int> answers;
    std::function<void(const ui::MessageBoxRequest&)> onBox;

    // The run's globals in the parameters handle, once the first call made them.
    filter::FilterGlobals& globals();

    // The source rectangles the filter asked to display, in order.
    std::vector<Rect32> displayed;

    // What the test module's Probe effect saw; valid while the modules are
    // loaded (from start until finish).
    ::ProbeRecord* probe() const;

private:
    std::filesystem::path folder_;
    void* library_ = nullptr;
    PluginMainProc pluginMain_ = nullptr;
    Image image_;
    std::vector<uint8_t> inBuffer_, outBuffer_;
    FilterRecord record_{};
    PlatformData platform_{};
    HandleProcs handleProcs_{};
    BufferProcs bufferProcs_{};
    intptr_t data_ = 0;
    ui::MessageBoxHandler previousHandler_;

    static FakeHost* current;
    static int16_t advanceState();
    static int16_t displayPixels(const PixelMap* source, const Rect32* rect, int32_t row, int32_t column,
                                 void* context);
    static uint8_t abort();
    void deliver();
    void writeBack();
};

}  // namespace kivo::testing
