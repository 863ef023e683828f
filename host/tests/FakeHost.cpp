#include "FakeHost.h"

#include "TestProbe.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kivo::testing {

namespace fs = std::filesystem;

FakeHost* FakeHost::current = nullptr;

namespace {

struct TestHandle {
    std::vector<uint8_t> bytes;
};
struct TestBuffer {
    std::vector<uint8_t> bytes;
};

Handle newTestHandle(int32_t size) { return reinterpret_cast<Handle>(new TestHandle{std::vector<uint8_t>(size)}); }
void disposeTestHandle(Handle h) { delete reinterpret_cast<TestHandle*>(h); }
int32_t testHandleSize(Handle h) { return static_cast<int32_t>(reinterpret_cast<TestHandle*>(h)->bytes.size()); }
int16_t setTestHandleSize(Handle h, int32_t size) {
    reinterpret_cast<TestHandle*>(h)->bytes.resize(size);
    return 0;
}
void* lockTestHandle(Handle h, uint8_t) { return reinterpret_cast<TestHandle*>(h)->bytes.data(); }
void unlockTestHandle(Handle) {}
void recoverSpace(int32_t) {}

int16_t allocateTestBuffer(int32_t size, BufferID* id);
void* lockTestBuffer(BufferID id, uint8_t) { return reinterpret_cast<TestBuffer*>(id)->bytes.data(); }
void unlockTestBuffer(BufferID) {}
void freeTestBuffer(BufferID id);
int32_t bufferSpace() { return 1 << 30; }

std::string readAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

Image makeImage(int32_t rows, int32_t columns, int32_t planes, uint8_t value) {
    Image image;
    image.rows = rows;
    image.columns = columns;
    image.planes = planes;
    image.pixels.assign(size_t(rows) * columns * planes, value);
    return image;
}

FakeHost::FakeHost(const Install& install) {
    char pattern[] = "/tmp/kivo-filter-test-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
    folder_ = pattern;
    fs::copy_file(KIVO_FILTER_PATH, folder_ / "KivoStack.8bf");
    if (install.dataFolder) fs::create_directory(folder_ / "Data");
    if (install.modulesFolder) {
        fs::create_directory(folder_ / "KivoPlgs");
        const fs::path built = fs::path(KIVO_TEST_MODULE_PATH).parent_path();
        for (const std::string& module : install.modules) fs::copy_file(built / module, folder_ / "KivoPlgs" / module);
    }
    library_ = dlopen((folder_ / "KivoStack.8bf").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) throw std::runtime_error(dlerror());
    pluginMain_ = reinterpret_cast<PluginMainProc>(dlsym(library_, KIVO_PLUGIN_MAIN_EXPORT));

    handleProcs_ = {KIVO_HANDLE_PROCS_VERSION, KIVO_HANDLE_PROCS_COUNT, newTestHandle, disposeTestHandle,
                    testHandleSize, setTestHandleSize, lockTestHandle, unlockTestHandle, recoverSpace,
                    disposeTestHandle};
    bufferProcs_ = {KIVO_BUFFER_PROCS_VERSION, KIVO_BUFFER_PROCS_COUNT, allocateTestBuffer, lockTestBuffer,
                    unlockTestBuffer, freeTestBuffer, bufferSpace};
    record_.hostSig = KIVO_HOST_SIGNATURE_8BIM;
    record_.abortProc = &FakeHost::abort;
    record_.advanceState = &FakeHost::advanceState;
    record_.displayPixels = [](const PixelMap*, const Rect32*, int32_t, int32_t, void*) -> int16_t { return 0; };
    record_.platformData = &platform_;
    record_.handleProcs = &handleProcs_;
    record_.bufferProcs = &bufferProcs_;
    record_.maxSpace = 1 << 30;
    setImage(makeImage(4, 200, 3, 10));

    current = this;
    previousHandler_ = ui::setMessageBoxHandler([this](const ui::MessageBoxRequest& request) {
        boxes.push_back(request);
        if (answers.empty()) return ui::defaultAnswer(request.style);
        int answer = answers.front();
        answers.pop_front();
        return answer;
    });
}

FakeHost::~FakeHost() {
    // A host keeps the filter's handles from run to run and frees them when it quits.
    if (record_.parameters) disposeTestHandle(record_.parameters);
    if (data_) disposeTestHandle(reinterpret_cast<Handle>(data_));
    ui::setMessageBoxHandler(std::move(previousHandler_));
    if (library_) dlclose(library_);
    current = nullptr;
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void FakeHost::writeDataFile(const std::string& content) const { std::ofstream(dataFile(), std::ios::binary) << content; }
std::string FakeHost::readDataFile() const { return readAll(dataFile()); }

void FakeHost::setImage(const Image& image, int16_t mode) {
    image_ = image;
    record_.imageMode = mode;
    record_.planes = static_cast<int16_t>(image.planes);
    record_.imageSize = Point16{static_cast<int16_t>(image.rows), static_cast<int16_t>(image.columns)};
    record_.filterRect = Rect16{0, 0, static_cast<int16_t>(image.rows), static_cast<int16_t>(image.columns)};
}

::ProbeRecord* FakeHost::probe() const {
    void* module = dlopen((folder_ / "KivoPlgs" / "TestEffects.plug").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module) return nullptr;
    auto* record = static_cast<::ProbeRecord*>(dlsym(module, "probeRecord"));
    dlclose(module);
    return record;
}

int16_t FakeHost::call(int16_t selector) {
    current = this;
    platform_.hostWindow = window;
    int16_t result = 12345;
    pluginMain_(selector, &record_, &data_, &result);
    if (selector == kSelectorStart && result == 0) writeBack();
    return result;
}

int16_t FakeHost::run(bool withDialog) {
    if (withDialog)
        if (int16_t result = call(kSelectorParameters)) return result;
    for (int16_t selector : {kSelectorPrepare, kSelectorStart, kSelectorContinue, kSelectorFinish})
        if (int16_t result = call(selector)) return result;
    return 0;
}

// Delivers the requested rectangle and planes: the input and output buffers
// both start as copies of the image there.
void FakeHost::deliver() {
    const Rect16 rect = record_.inRect;
    const int32_t rows = rect.bottom - rect.top, columns = rect.right - rect.left;
    const int32_t planes = record_.inHiPlane - record_.inLoPlane + 1;
    record_.inRowBytes = record_.outRowBytes = columns * planes;
    inBuffer_.assign(size_t(rows) * columns * planes, 0);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            for (int32_t p = 0; p < planes; ++p)
                inBuffer_[(size_t(r) * columns + c) * planes + p] =
                    image_.at(rect.top + r, rect.left + c, record_.inLoPlane + p);
    outBuffer_ = inBuffer_;
    record_.inData = inBuffer_.data();
    record_.outData = outBuffer_.data();
}

void FakeHost::writeBack() {
    const Rect16 rect = record_.outRect;
    const int32_t columns = rect.right - rect.left, planes = record_.outHiPlane - record_.outLoPlane + 1;
    for (int32_t r = 0; r < rect.bottom - rect.top; ++r)
        for (int32_t c = 0; c < columns; ++c)
            for (int32_t p = 0; p < planes; ++p)
                image_.at(rect.top + r, rect.left + c, record_.outLoPlane + p) =
                    outBuffer_[(size_t(r) * columns + c) * planes + p];
}

int16_t FakeHost::advanceState() {
    current->deliver();
    return 0;
}

uint8_t FakeHost::abort() { return current->abortAnswer ? 1 : 0; }

namespace {

int16_t allocateTestBuffer(int32_t size, BufferID* id) {
    *id = reinterpret_cast<BufferID>(new TestBuffer{std::vector<uint8_t>(size)});
    return 0;
}

void freeTestBuffer(BufferID id) { delete reinterpret_cast<TestBuffer*>(id); }

}  // namespace

}  // namespace kivo::testing
