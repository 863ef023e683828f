/*
 * Plays the host application for the filter: it copies the library and effect modules into a
 * temporary folder, loads the library and calls its entry point with one selector after another.
 * The filter calls back through procedures in the record, and those that are static functions find
 * the host through current. Pixels go from image_ into the input and output buffers when the
 * filter asks for them, and the output returns to image_ after a successful Start. Handles and
 * buffers are plain heap objects, and message boxes are recorded and answered from a queue.
 */
#include "FakeHost.h"

#include "TestProbe.h"
#include "kivo/ui/Drawing.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kivo::testing {

namespace fs = std::filesystem;

// The callbacks carry no object pointer, so this names the host they serve. The constructor and
// call set it, and the destructor clears it, so one host should be alive at a time.
FakeHost* FakeHost::current = nullptr;

namespace {

// The filter sees just an opaque Handle, which is really a pointer to this object. The handle
// stays the same when the size changes, but the bytes may move, so a pointer from locking is good
// only until the next resize.
struct TestHandle {
    std::vector<uint8_t> bytes;
};
struct TestBuffer {
    std::vector<uint8_t> bytes;
};

Handle newTestHandle(int32_t size) { return reinterpret_cast<Handle>(new TestHandle{std::vector<uint8_t>(size)}); }
void disposeTestHandle(Handle h) { delete reinterpret_cast<TestHandle*>(h); }
int32_t testHandleSize(Handle h) { return static_cast<int32_t>(reinterpret_cast<TestHandle*>(h)->bytes.size()); }
// Keeps the existing bytes and fills any growth with zeros; the 0 returned means success.
int16_t setTestHandleSize(Handle h, int32_t size) {
    reinterpret_cast<TestHandle*>(h)->bytes.resize(size);
    return 0;
}
void* lockTestHandle(Handle h, uint8_t) { return reinterpret_cast<TestHandle*>(h)->bytes.data(); }
void unlockTestHandle(Handle) {}
void recoverSpace(int32_t) {}

// Declared here because the constructor puts it in the procedure table; the definition is at the
// end.
int16_t allocateTestBuffer(int32_t size, BufferID* id);
void* lockTestBuffer(BufferID id, uint8_t) { return reinterpret_cast<TestBuffer*>(id)->bytes.data(); }
void unlockTestBuffer(BufferID) {}
void freeTestBuffer(BufferID id);
// A constant 1 GiB, which does not shrink as buffers are allocated.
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
    // The cast makes the whole product size_t, so a large image does not overflow 32 bits; 300 x
    // 400 x 3 gives 360000 bytes.
    image.pixels.assign(size_t(rows) * columns * planes, value);
    return image;
}

FakeHost::FakeHost(const Install& install) {
    char pattern[] = "/tmp/kivo-filter-test-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
    folder_ = pattern;
    // A copy per host gives the filter its own neighbouring Data and KivoPlgs folders. As a
    // different file it is also loaded separately, with fresh static variables.
    fs::copy_file(KIVO_FILTER_PATH, folder_ / "KivoStack.8bf");
    // Both folders are optional, so a test can run the filter in an installation that lacks them.
    if (install.dataFolder) fs::create_directory(folder_ / "Data");
    if (install.modulesFolder) {
        fs::create_directory(folder_ / "KivoPlgs");
        const fs::path built =
            install.moduleSource.empty() ? fs::path(KIVO_TEST_MODULE_PATH).parent_path() : install.moduleSource;
        for (const std::string& module : install.modules) fs::copy_file(built / module, folder_ / "KivoPlgs" / module);
    }
    // RTLD_NOW makes an unresolved symbol fail here, with a message from dlerror, and not in the
    // middle of a test.
    library_ = dlopen((folder_ / "KivoStack.8bf").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) throw std::runtime_error(dlerror());
    pluginMain_ = reinterpret_cast<PluginMainProc>(dlsym(library_, KIVO_PLUGIN_MAIN_EXPORT));

    // Filled by position, so the order must match the structure's declaration; the dispose
    // procedure also serves the last slot.
    handleProcs_ = {KIVO_HANDLE_PROCS_VERSION, KIVO_HANDLE_PROCS_COUNT, newTestHandle, disposeTestHandle,
                    testHandleSize, setTestHandleSize, lockTestHandle, unlockTestHandle, recoverSpace,
                    disposeTestHandle};
    bufferProcs_ = {KIVO_BUFFER_PROCS_VERSION, KIVO_BUFFER_PROCS_COUNT, allocateTestBuffer, lockTestBuffer,
                    unlockTestBuffer, freeTestBuffer, bufferSpace};
    record_.hostSig = KIVO_HOST_SIGNATURE_8BIM;
    record_.abortProc = &FakeHost::abort;
    record_.advanceState = &FakeHost::advanceState;
    record_.displayPixels = &FakeHost::displayPixels;
    record_.platformData = &platform_;
    record_.handleProcs = &handleProcs_;
    record_.bufferProcs = &bufferProcs_;
    setImage(makeImage(4, 200, 3, 10));

    current = this;
    previousHandler_ = ui::setMessageBoxHandler([this](const ui::MessageBoxRequest& request) {
        // Recorded before onBox runs, so the hook already finds this request in boxes. Answers are
        // used in the order queued, and with none left the box gets the default for its style.
        boxes.push_back(request);
        if (onBox) onBox(request);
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
    // The handler captures this, so it is replaced while the object still exists.
    ui::setMessageBoxHandler(std::move(previousHandler_));
    if (library_) dlclose(library_);
    current = nullptr;
    std::error_code ignored;
    // The error_code form does not throw on a file system error, which matters in a destructor.
    fs::remove_all(folder_, ignored);
}

// Valid once the filter has allocated its parameters handle, and only until that handle is resized
// or freed.
filter::FilterGlobals& FakeHost::globals() {
    return *static_cast<filter::FilterGlobals*>(lockTestHandle(record_.parameters, 0));
}

void FakeHost::writeDataFile(const std::string& content) const { std::ofstream(dataFile(), std::ios::binary) << content; }
std::string FakeHost::readDataFile() const { return readAll(dataFile()); }

void FakeHost::setImage(const Image& image, int16_t mode) {
    image_ = image;
    record_.imageMode = mode;
    record_.planes = static_cast<int16_t>(image.planes);
    // The record holds 16-bit sizes, so rows and columns must not exceed 32767. The filter
    // rectangle covers the whole image.
    record_.imageSize = Point16{static_cast<int16_t>(image.rows), static_cast<int16_t>(image.columns)};
    record_.filterRect = Rect16{0, 0, static_cast<int16_t>(image.rows), static_cast<int16_t>(image.columns)};
}

::ProbeRecord* FakeHost::probe() const {
    // RTLD_NOLOAD finds the module only if the filter has it loaded at the moment; otherwise the
    // answer is null.
    void* module = dlopen((folder_ / "KivoPlgs" / "TestEffects.plug").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module) return nullptr;
    auto* record = static_cast<::ProbeRecord*>(dlsym(module, "probeRecord"));
    // Gives back the reference dlopen added. The record stays readable only while the filter
    // itself keeps the module loaded.
    dlclose(module);
    return record;
}

int16_t FakeHost::call(int16_t selector) {
    current = this;
    platform_.hostWindow = window;
    // Set on Prepare alone, so whatever the filter leaves there is what the later selectors see.
    if (selector == kSelectorPrepare) record_.maxSpace = maxSpace, record_.maxSpace64 = maxSpace64;
    // A marker value, so a test can tell a result the filter set from one it left alone.
    int16_t result = kUntouchedResult;
    pluginMain_(selector, &record_, &data_, &result);
    // Start is the only selector whose output is copied back; after a failure the image keeps its
    // old pixels.
    if (selector == kSelectorStart && result == 0) writeBack();
    return result;
}

int16_t FakeHost::callAbout() {
    platform_.hostWindow = window;
    // About gets its own small record in place of the filter record.
    AboutRecord about{nullptr, &platform_};
    int16_t result = kUntouchedResult;
    pluginMain_(kSelectorAbout, &about, &data_, &result);
    return result;
}

int16_t FakeHost::run(bool withDialog) {
    if (withDialog)
        if (int16_t result = call(kSelectorParameters)) return result;
    // The first nonzero result ends the run, so a failing Start means neither Continue nor Finish
    // is called.
    for (int16_t selector : {kSelectorPrepare, kSelectorStart, kSelectorContinue, kSelectorFinish})
        if (int16_t result = call(selector)) return result;
    return 0;
}

namespace {

// The image's pixels in rect and planes lo..hi, interleaved; outside the
// image, the padding value.
std::vector<uint8_t> copyOut(Image& image, const Rect16& rect, int16_t lo, int16_t hi, uint8_t padding,
                             int32_t& rowBytes) {
    // The plane range includes both ends, so planes 0 to 2 are 3; with 200 columns a row then
    // takes 600 bytes.
    const int32_t rows = rect.bottom - rect.top, columns = rect.right - rect.left, planes = hi - lo + 1;
    rowBytes = columns * planes;
    // Starts full of padding, and only pixels inside the image are copied over it. A rectangle
    // with bottom 6 on a 4-row image keeps padding in its last two rows.
    std::vector<uint8_t> buffer(size_t(rows) * columns * planes, padding);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            if (rect.top + r < image.rows && rect.left + c < image.columns)
                for (int32_t p = 0; p < planes; ++p)
                    buffer[(size_t(r) * columns + c) * planes + p] = image.at(rect.top + r, rect.left + c, lo + p);
    return buffer;
}

}  // namespace

// Delivers the requested rectangles and planes: the input and the output
// buffer each start as a copy of the image there.
void FakeHost::deliver() {
    inBuffer_ = copyOut(image_, record_.inRect, record_.inLoPlane, record_.inHiPlane,
                        static_cast<uint8_t>(record_.inputPadding), record_.inRowBytes);
    outBuffer_ = copyOut(image_, record_.outRect, record_.outLoPlane, record_.outHiPlane,
                         static_cast<uint8_t>(record_.outputPadding), record_.outRowBytes);
    // Set after both buffers are filled, since each delivery replaces their storage and ends the
    // life of earlier pointers.
    record_.inData = inBuffer_.data();
    record_.outData = outBuffer_.data();
}

// Draws the rows and columns asked for into the drawing context (the main
// dialog's canvas), as an editor draws a filter's preview.
int16_t FakeHost::displayPixels(const PixelMap* source, const Rect32* rect, int32_t row, int32_t column,
                                void* context) {
    current->displayed.push_back(*rect);
    // Skips to the rectangle's first pixel: top 2 and left 3 with strides 600 and 3 start at byte
    // 1209.
    const auto* data = static_cast<const uint8_t*>(source->data) + size_t(rect->top) * source->rowStride +
                       size_t(rect->left) * source->pixelStride;
    ui::drawPixels(static_cast<ui::DrawingContext*>(context), column, row, rect->right - rect->left,
                   rect->bottom - rect->top, data, source->rowStride, source->pixelStride);
    return 0;
}

void FakeHost::writeBack() {
    // Mirrors copyOut with the same interleaved index but has no case for padding, so the output
    // rectangle must lie inside the image. Planes outside the output range keep their values.
    const Rect16 rect = record_.outRect;
    const int32_t columns = rect.right - rect.left, planes = record_.outHiPlane - record_.outLoPlane + 1;
    for (int32_t r = 0; r < rect.bottom - rect.top; ++r)
        for (int32_t c = 0; c < columns; ++c)
            for (int32_t p = 0; p < planes; ++p)
                image_.at(rect.top + r, rect.left + c, record_.outLoPlane + p) =
                    outBuffer_[(size_t(r) * columns + c) * planes + p];
}

int16_t FakeHost::advanceState() {
    // A test's nonzero answer stands for a host failure: it is returned before anything is
    // delivered, so buffers and row sizes stay as they were.
    if (current->advanceAnswer != 0) return current->advanceAnswer;
    current->deliver();
    return 0;
}

uint8_t FakeHost::abort() { return current->abortAnswer ? 1 : 0; }

namespace {

int16_t allocateTestBuffer(int32_t size, BufferID* id) {
    *id = reinterpret_cast<BufferID>(new TestBuffer{std::vector<uint8_t>(size)});
    return 0;
}

// The id is the object's address, so it must not be used again after this.
void freeTestBuffer(BufferID id) { delete reinterpret_cast<TestBuffer*>(id); }

}  // namespace

}  // namespace kivo::testing
