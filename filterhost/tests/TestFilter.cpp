// A tiny filter plug-in that exercises the host program, in place of the
// real filter. What it does is chosen by the environment:
//
//   KIVO_TEST_FILTER      comma-separated actions (default: invert)
//     invert              start asks for the filter area with all planes and
//                         writes 255 - v of every colour plane (transparency copied)
//     tiles               the classic protocol: start asks for the first band of
//                         two rows, each continue inverts its band and asks for the next
//     planes              the same, one plane at a time
//     result=N            start answers N (nothing requested)
//     prepare-result=N    prepare answers N
//     continue-result=N   (with tiles) the first continue answers N
//     leak                start allocates a buffer and never frees it
//     buffers             start allocates, locks, fills and frees three buffers
//     keep                keeps a run counter in the parameters handle and a
//                         handle in the data word across runs (no disposal at finish)
//     dispose-parameters  finish disposes of the parameters handle but leaves
//                         the record's field pointing at it
//     message             start shows a yes/no/cancel box (default no) and an OK box
//     pad=V               start asks for the filter area grown by one pixel on
//                         every side with input padding V (or "edge")
//     progress            start reports progress 0..10 of 10
//     no-dialog           start shows no dialog even when the host asks for one
//     wait-abort          start logs "waiting" and polls abortProc until it
//                         answers true (at most 20 s), then answers -128
//   KIVO_TEST_FILTER_LOG  a file to which every call appends what it saw
//
// When the host asks for the dialog (parameters), start shows "Test Filter":
// its trackbar (101, 0..50) is added to every inverted sample, its list
// (102) holds "one", "two", "three", and its paint draws the whole image
// through displayPixels at (0, 0). OK with the check box (103) checked asks
// "Apply?" (yes/no) and stays open on no; Cancel answers -128. The about
// selector shows "About Test Filter", closed by a click.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "kivo/pluginapi/PluginApi.h"
#include "kivo/resources/Resources.h"
#include "kivo/system/HostVersion.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Drawing.h"
#include "kivo/ui/MessageBox.h"
#include "kivo/ui/Messages.h"

namespace {

using Actions = std::map<std::string, std::string>;

Actions actions() {
    Actions result;
    const char* text = std::getenv("KIVO_TEST_FILTER");
    std::istringstream words(text && *text ? text : "invert");
    std::string word;
    while (std::getline(words, word, ',')) {
        size_t equals = word.find('=');
        if (equals == std::string::npos)
            result[word] = "";
        else
            result[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return result;
}

bool has(const Actions& actions, const char* name) { return actions.count(name) != 0; }

void log(const std::string& line) {
    const char* path = std::getenv("KIVO_TEST_FILTER_LOG");
    if (!path) return;
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

std::string rectText(const Rect16& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string code(uint32_t value) {
    char text[5] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                    static_cast<char>(value), 0};
    return text;
}

bool isTransparencyPlane(const FilterRecord* r, int plane) {
    return r->inTransparencyMask != 0 && plane == r->planes - 1;
}

// Added to every inverted sample; the dialog's trackbar sets it.
int offset = 0;
bool dialogAsked = false;

// Writes 255 - v (+ offset) of the delivered colour planes into the output
// (same rectangle and planes as the input), copying transparency.
void invertDelivered(FilterRecord* r) {
    if (!r->inData || !r->outData) return;
    int rows = r->inRect.bottom - r->inRect.top, columns = r->inRect.right - r->inRect.left;
    int planes = r->inHiPlane - r->inLoPlane + 1;
    for (int y = 0; y < rows; ++y) {
        auto* in = static_cast<const uint8_t*>(r->inData) + y * r->inRowBytes;
        auto* out = static_cast<uint8_t*>(r->outData) + y * r->outRowBytes;
        for (int i = 0; i < columns * planes; ++i)
            out[i] = isTransparencyPlane(r, r->inLoPlane + i % planes) ? in[i] : static_cast<uint8_t>(255 - in[i] + offset);
    }
}

void request(FilterRecord* r, Rect16 rect, int16_t lo, int16_t hi) {
    r->inRect = r->outRect = rect;
    r->inLoPlane = r->outLoPlane = lo;
    r->inHiPlane = r->outHiPlane = hi;
}

void requestNothing(FilterRecord* r) { r->inRect = r->outRect = r->maskRect = Rect16{0, 0, 0, 0}; }

// The next band (tiles) or plane (planes) after the delivered one; false at the end.
bool requestNext(FilterRecord* r, bool byPlane) {
    Rect16 area = r->filterRect;
    if (byPlane) {
        if (r->inHiPlane + 1 >= r->planes) return false;
        request(r, area, static_cast<int16_t>(r->inHiPlane + 1), static_cast<int16_t>(r->inHiPlane + 1));
        return true;
    }
    if (r->inRect.bottom >= area.bottom) return false;
    Rect16 band = area;
    band.top = r->inRect.bottom;
    band.bottom = static_cast<int16_t>(std::min<int>(band.top + 2, area.bottom));
    request(r, band, 0, static_cast<int16_t>(r->planes - 1));
    return true;
}

void logRecord(const FilterRecord* r) {
    std::ostringstream line;
    line << "hostSig=" << code(r->hostSig) << " imageSize=" << r->imageSize.h << "x" << r->imageSize.v
         << " planes=" << r->planes << " imageMode=" << r->imageMode << " filterRect=" << rectText(r->filterRect)
         << " inLayerPlanes=" << r->inLayerPlanes << " inTransparencyMask=" << r->inTransparencyMask
         << " outLayerPlanes=" << r->outLayerPlanes << " outTransparencyMask=" << r->outTransparencyMask
         << " maxSpacePositive=" << (r->maxSpace > 0)
         << " maxSpace64Holds32=" << (r->maxSpace64 >= r->maxSpace) << " handleProcs=" << r->handleProcs->version << "/"
         << r->handleProcs->numHandleProcs << " bufferProcs=" << r->bufferProcs->version << "/"
         << r->bufferProcs->numBufferProcs << " advanceState=" << (r->advanceState != nullptr)
         << " displayPixels=" << (r->displayPixels != nullptr) << " abortProc=" << (r->abortProc != nullptr)
         << " progressProc=" << (r->progressProc != nullptr)
         << " hostWindow=" << (r->platformData ? r->platformData->hostWindow : 0)
         << " hostInternalName=" << kivo::system::hostInternalName();
    log(line.str());
}

// The parameters handle of "keep": a run counter.
struct Kept {
    int32_t runs;
};

void prepare(FilterRecord* r, const Actions& a, intptr_t* data, int16_t* result) {
    log(std::string("parameters=") + (r->parameters ? "handle" : "none") + " data=" + (*data ? "handle" : "none"));
    if (has(a, "keep")) {
        HandleProcs* handles = r->handleProcs;
        if (!r->parameters) r->parameters = handles->newProc(sizeof(Kept));
        if (!*data) *data = reinterpret_cast<intptr_t>(handles->newProc(16));
        auto* kept = static_cast<Kept*>(handles->lockProc(r->parameters, 0));
        kept->runs += 1;
        log("runs=" + std::to_string(kept->runs) +
            " dataSize=" + std::to_string(handles->getSizeProc(reinterpret_cast<Handle>(*data))));
        handles->unlockProc(r->parameters);
    }
    if (has(a, "dispose-parameters") && !r->parameters) r->parameters = r->handleProcs->newProc(8);
    if (has(a, "prepare-result")) *result = static_cast<int16_t>(std::atoi(a.at("prepare-result").c_str()));
}

namespace ui = kivo::ui;

constexpr int32_t kTrackbar = 101, kList = 102, kCheck = 103;
constexpr uint32_t K(ui::WindowKind kind) { return static_cast<uint32_t>(kind); }
const DialogItemTemplate kDialogItems[] = {
    {K(ui::WindowKind::pushButton), ui::kControlDefault, ui::kIdOk, 120, 4, 40, 14, "OK", 0},
    {K(ui::WindowKind::pushButton), 0, ui::kIdCancel, 120, 22, 40, 14, "Cancel", 0},
    {K(ui::WindowKind::trackbar), ui::kControlNoTicks, kTrackbar, 4, 60, 100, 15, "", 0},
    {K(ui::WindowKind::listBox), ui::kControlNotify | ui::kControlBorder, kList, 120, 40, 40, 30, "", 0},
    {K(ui::WindowKind::checkBox), ui::kControlAuto, kCheck, 4, 80, 60, 10, "Ask first", 0},
};
const DialogTemplate kDialog = {ui::kStyleCaption | ui::kStyleSystemMenu | ui::kStyleModalFrame | ui::kStyleVisible,
                                0, 0, 166, 96, "Test Filter", "MS Sans Serif", 8, 0,
                                sizeof kDialogItems / sizeof kDialogItems[0], kDialogItems};

FilterRecord* dialogRecord = nullptr;

intptr_t dialogProcedure(ui::WindowHandle dialog, uint32_t message, ui::WParam wParam, ui::LParam) {
    switch (message) {
    case ui::kMessageInitDialog:
        ui::setTrackbarRange(ui::getDialogItem(dialog, kTrackbar), 0, 50, false);
        for (const char* item : {"one", "two", "three"}) ui::listAddString(ui::getDialogItem(dialog, kList), item);
        return 1;
    case ui::kMessagePaint: {
        ui::DrawingContext* context = ui::beginPaint(dialog, nullptr);
        FilterRecord* r = dialogRecord;
        PixelMap map{1, 0, 0, r->filterRect.bottom - r->filterRect.top, r->filterRect.right - r->filterRect.left,
                     r->imageMode, r->inRowBytes, r->planes, 1, r->inData, nullptr, nullptr, 0, 0};
        Rect32 area{map.top, map.left, map.bottom, map.right};
        if (r->inData) r->displayPixels(&map, &area, 0, 0, context);
        ui::endPaint(dialog);
        return 0;
    }
    case ui::kMessageCommand:
        if (ui::lowWord(wParam) == ui::kIdOk) {
            if (ui::isDialogButtonChecked(dialog, kCheck) &&
                ui::messageBox(dialog, "Apply?", "Test Filter", ui::kButtonsYesNo) != ui::kAnswerYes)
                return 0;
            offset = ui::trackbarPosition(ui::getDialogItem(dialog, kTrackbar));
            ui::endDialog(dialog, 1);
        } else if (ui::lowWord(wParam) == ui::kIdCancel) {
            ui::endDialog(dialog, 2);
        }
        return 0;
    default: return 0;
    }
}

const DialogItemTemplate kAboutItems[] = {
    {K(ui::WindowKind::staticText), ui::kControlCentred, 200, 4, 10, 100, 8, "Test Filter 1.0", 0},
};
const DialogTemplate kAbout = {ui::kStylePopup | ui::kStyleVisible, 0, 0, 108, 24, "About Test Filter",
                               "MS Sans Serif", 8, 0, 1, kAboutItems};

intptr_t aboutProcedure(ui::WindowHandle box, uint32_t message, ui::WParam, ui::LParam) {
    if (message == ui::kMessageLeftButtonDown) ui::endDialog(box, 1);
    return message == ui::kMessageInitDialog ? 1 : 0;
}

// The dialog over the delivered image; false when it was not ended with OK.
bool runDialog(FilterRecord* r) {
    dialogRecord = r;
    const intptr_t ended = ui::dialogBoxIndirect(kDialog, nullptr, dialogProcedure, 0);
    log("dialog=" + std::to_string(ended) + " offset=" + std::to_string(offset));
    return ended == 1;
}

void start(FilterRecord* r, const Actions& a, int16_t* result) {
    logRecord(r);
    offset = 0;
    const bool showDialog = dialogAsked;
    dialogAsked = false;
    if (showDialog && !has(a, "no-dialog")) {
        request(r, r->filterRect, 0, static_cast<int16_t>(r->planes - 1));
        if (r->advanceState() != 0 || !runDialog(r)) {
            requestNothing(r);
            *result = kResultCancelled;
            return;
        }
    }
    if (has(a, "result")) {
        requestNothing(r);
        *result = static_cast<int16_t>(std::atoi(a.at("result").c_str()));
        return;
    }
    if (has(a, "leak")) {
        BufferID id = nullptr;
        r->bufferProcs->allocateProc(1000, &id);
    }
    if (has(a, "buffers")) {
        for (int i = 0; i < 3; ++i) {
            BufferID id = nullptr;
            if (r->bufferProcs->allocateProc(4096, &id) != 0) continue;
            std::memset(r->bufferProcs->lockProc(id, 1), i, 4096);
            r->bufferProcs->unlockProc(id);
            r->bufferProcs->freeProc(id);
        }
    }
    if (has(a, "message")) {
        int first = kivo::ui::messageBox(nullptr, "Proceed?", "Test Filter",
                                         kivo::ui::kButtonsYesNoCancel | kivo::ui::kDefaultButton2);
        int second = kivo::ui::messageBox(nullptr, "Done.", "Test Filter", kivo::ui::kButtonsOk);
        log("answers=" + std::to_string(first) + "," + std::to_string(second));
    }
    if (has(a, "progress"))
        for (int i = 0; i <= 10; ++i) r->progressProc(i, 10);
    if (has(a, "wait-abort")) {
        log("waiting");
        for (int i = 0; i < 2000 && !r->abortProc(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        log(std::string("aborted=") + (r->abortProc() ? "1" : "0"));
        requestNothing(r);
        *result = kResultCancelled;
        return;
    }
    if (has(a, "tiles") || has(a, "planes")) {
        Rect16 first = r->filterRect;
        if (has(a, "tiles")) first.bottom = static_cast<int16_t>(std::min<int>(first.top + 2, first.bottom));
        request(r, first, 0, has(a, "planes") ? 0 : static_cast<int16_t>(r->planes - 1));
        return;
    }
    if (has(a, "pad")) {
        Rect16 grown = r->filterRect;
        grown.top -= 1, grown.left -= 1, grown.bottom += 1, grown.right += 1;
        request(r, grown, 0, static_cast<int16_t>(r->planes - 1));
        r->inputPadding = a.at("pad") == "edge" ? -1 : static_cast<int16_t>(std::atoi(a.at("pad").c_str()));
        *result = r->advanceState();
        auto* in = static_cast<const uint8_t*>(r->inData);
        log("advanceState=" + std::to_string(*result) + " inRowBytes=" + std::to_string(r->inRowBytes) +
            " corner=" + (in ? std::to_string(in[0]) : "none") +
            " inside=" + (in ? std::to_string(in[r->inRowBytes + r->planes]) : "none"));
        requestNothing(r);
        return;
    }
    request(r, r->filterRect, 0, static_cast<int16_t>(r->planes - 1));
    r->inputRate = r->maskRate = KIVO_FIXED_ONE;
    *result = r->advanceState();
    log("advanceState=" + std::to_string(*result) + " inRowBytes=" + std::to_string(r->inRowBytes) +
        " outRowBytes=" + std::to_string(r->outRowBytes));
    if (*result == 0) invertDelivered(r);
}

void next(FilterRecord* r, const Actions& a, int16_t* result) {
    bool byPlane = has(a, "planes");
    if (!has(a, "tiles") && !byPlane) {
        requestNothing(r);
        return;
    }
    log("continue rect=" + rectText(r->inRect) + " planes=" + std::to_string(r->inLoPlane) + "-" +
        std::to_string(r->inHiPlane));
    if (has(a, "continue-result")) {
        *result = static_cast<int16_t>(std::atoi(a.at("continue-result").c_str()));
        return;
    }
    invertDelivered(r);
    if (!requestNext(r, byPlane)) requestNothing(r);
}

void finish(FilterRecord* r, const Actions& a) {
    if (has(a, "dispose-parameters") && r->parameters) r->handleProcs->disposeProc(r->parameters);
}

const char* selectorName(int16_t selector) {
    static const char* const names[] = {"about", "parameters", "prepare", "start", "continue", "finish"};
    return selector >= 0 && selector <= 5 ? names[selector] : "other";
}

// The property list that filterhost list reads.
const unsigned char kName[] = "\x0bTest Invert";
const unsigned char kCategory[] = "\x0aKivo Tests";
const uint32_t kKind = KIVO_FOURCC('8', 'B', 'F', 'M');
const uint16_t kModes = 1 << kModeGreyScale | 1 << kModeRGB | 1 << kModeCMYK | 1 << kModeLab;
const Property kProperties[] = {
    {KIVO_HOST_SIGNATURE_8BIM, KIVO_FOURCC('k', 'i', 'n', 'd'), 0, 4, &kKind},
    {KIVO_HOST_SIGNATURE_8BIM, KIVO_FOURCC('n', 'a', 'm', 'e'), 0, sizeof kName - 1, kName},
    {KIVO_HOST_SIGNATURE_8BIM, KIVO_FOURCC('c', 'a', 't', 'g'), 0, sizeof kCategory - 1, kCategory},
    {KIVO_HOST_SIGNATURE_8BIM, KIVO_FOURCC('m', 'o', 'd', 'e'), 0, 2, &kModes},
};
const PropertyList kPropertyList = {0, 4, kProperties};
const ResourceEntry kResources[] = {{kivo::resources::kTypePropertyList, 16000, &kPropertyList}};

}  // namespace

KIVO_RESOURCE_TABLE = {1, kResources};

extern "C" __attribute__((visibility("default"))) void PluginMain(int16_t selector, void* record, intptr_t* data,
                                                                  int16_t* result) {
    *result = 0;
    log(std::string("selector=") + selectorName(selector));
    if (selector == kSelectorAbout) {
        log("about=" + std::to_string(ui::dialogBoxIndirect(kAbout, nullptr, aboutProcedure, 0)));
        return;
    }
    auto* r = static_cast<FilterRecord*>(record);
    Actions a = actions();
    switch (selector) {
        case kSelectorParameters:
            dialogAsked = true;
            break;
        case kSelectorPrepare:
            prepare(r, a, data, result);
            break;
        case kSelectorStart:
            start(r, a, result);
            break;
        case kSelectorContinue:
            next(r, a, result);
            break;
        case kSelectorFinish:
            finish(r, a);
            break;
        default:
            *result = kResultSelectorNotHandled;
            break;
    }
}
