// Speed of the filter's dialog on a 12-megapixel photograph, opened by the
// host program's run code and driven headlessly through the windowing
// layer's automation: the live preview of a three-effect Stack, from the
// refresh timer firing until the host's displayPixels has been handed the
// picture (and has returned); a zoom step, a drag step and a wheel step,
// which show the resampled picture without running the Stack, and the before
// view while B is held and the processed one when it is let go; then the
// preview and the before view again with the dialog enlarged to 1600 × 1000
// (its preview box grown with it). The same three are timed on
// the preview controller alone, without the dialog, to show what the dialog
// adds. It prints figures beside the goals and never fails on time.
//
//   dialog_bench [--photo IMAGE] [--runs N]
//
// A photograph of at least 4000 × 3000 is cropped to that size; a smaller one
// (the bundled sample by default) is tiled at its own resolution, every other
// tile mirrored, so that the preview at 100 % shows photographic detail.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "TiledPhoto.h"
#include "document/Document.h"
#include "images/ImageFile.h"
#include "kivo/framework/MapLayout.h"
#include "kivo/resources/Resources.h"
#include "kivo/testing/LoadedModule.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/MessageBox.h"
#include "kivo/ui/Messages.h"
#include "run/FilterRun.h"
#include "run/Plugin.h"
#include "services/HostMemory.h"
#include "ui/PreviewGeometry.h"

namespace {

namespace automation = kivo::ui::automation;
namespace fs = std::filesystem;
using kivo::hostkit::Document;
using kivo::ui::WindowHandle;

constexpr int32_t kWidth = 4000, kHeight = 3000;
constexpr const char* kHostWindow = "7";
constexpr const char* kStackName = "Bench";
constexpr double kPreviewGoal = 0.100, kStepGoal = 0.016;
// The dialog enlarged to this window size, and the goal of its preview.
constexpr int32_t kLargeWidth = 1600, kLargeHeight = 1000;
constexpr double kLargePreviewGoal = 0.150;

struct StackEntry {
    const char* module;
    const char* name;
    const char* settings;
};
// Simplifier Two: mode 's', both kinds 'm', area 5000, small area 20;
// Gaussian Blur radius 20; Unsharp Mask contrast 1, radius 3, threshold 1.
constexpr StackEntry kStack[] = {{"Simplify.plug", "Simplifier Two", "115,109,109,5000,20;"},
                                 {"Smoothing.plug", "Gaussian Blur", "20;"},
                                 {"Crispen.plug", "Unsharp Mask", "1,3,1;"}};
constexpr const char* kStackLabel = "Simplifier Two 5000/20, Gaussian Blur 20, Unsharp Mask 1/3/1";

std::string stackText() {
    std::string text;
    for (const StackEntry& entry : kStack) text += std::string(entry.name) + "," + entry.settings;
    return text;
}

// Ids in the main dialog.
constexpr int32_t kMainDialog = 101;
constexpr int32_t kZoomIn = 1000, kZoomOut = 1001, kPreviewFrame = 1003, kCurrentStack = 1073;

double secondsOf(const std::function<void()>& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Figures {
    std::vector<double> seconds;
    void add(double s) { seconds.push_back(s); }
    double best() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double median() const {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double worst() const { return *std::max_element(seconds.begin(), seconds.end()); }
};

void printRow(const char* label, const Figures& figures, double goal) {
    if (figures.seconds.empty()) {
        std::printf("%-44s %s\n", label, "(not measured)");
        return;
    }
    std::printf("%-44s %8.1f %8.1f %8.1f %8.0f %6zu\n", label, figures.best() * 1e3, figures.median() * 1e3,
                figures.worst() * 1e3, goal * 1e3, figures.seconds.size());
}

struct DialogFigures {
    bool opened = false;
    std::string stack;
    Figures previewAtOne, previewWhole, zoom, dragAtOne, dragAtEight, wheel, before, after;
    // In the enlarged dialog.
    kivo::ui::Rect largeFrame;
    Figures largeAtOne, largeWhole, largeBefore, largeAfter;
};

// A drag across the preview in small steps, timing each step.
void timeDrag(WindowHandle dialog, const kivo::ui::Rect& frame, int32_t steps, Figures& figures) {
    kivo::ui::Point at{frame.left + frame.width() / 2, frame.top + frame.height() / 2};
    automation::mousePress(dialog, at);
    for (int32_t i = 0; i < steps; ++i) {
        const int32_t dx = i % 40 < 20 ? -3 : 3, dy = i % 30 < 15 ? -2 : 2;
        at = {at.x + dx, at.y + dy};
        figures.add(secondsOf([&] { automation::mouseMove(dialog, at); }));
    }
    automation::mouseRelease(dialog, at);
}

// The dialog enlarged to kLargeWidth × kLargeHeight at 100 %: the preview,
// the before view and the whole image's preview on the larger box.
void driveEnlarged(WindowHandle dialog, int32_t runs, DialogFigures& out) {
    auto firePreview = [&](Figures& figures) { figures.add(secondsOf([] { automation::advanceClock(400); })); };
    automation::keyDown(dialog, '1', kivo::ui::kModifierControl);
    if (!automation::resizeWindow(dialog, kLargeWidth, kLargeHeight)) return;
    out.largeFrame = automation::readState(automation::findControl(dialog, kPreviewFrame)).rect;
    WindowHandle zoomIn = automation::findControl(dialog, kZoomIn), zoomOut = automation::findControl(dialog, kZoomOut);
    for (int32_t i = 0; i < runs; ++i) {
        if (i > 0) {
            automation::click(zoomIn);
            automation::click(zoomOut);
        }
        firePreview(out.largeAtOne);
    }
    for (int32_t i = 0; i < 10 * runs; ++i) {
        out.largeBefore.add(secondsOf([&] { automation::keyDown(dialog, 'B', 0); }));
        out.largeAfter.add(secondsOf([&] { automation::keyUp(dialog, 'B', 0); }));
    }
    automation::keyDown(dialog, '0', kivo::ui::kModifierControl);
    for (int32_t i = 0; i < runs; ++i) {
        if (i > 0) automation::keyDown(dialog, '0', kivo::ui::kModifierControl);
        firePreview(out.largeWhole);
    }
}

void driveDialog(WindowHandle dialog, int32_t runs, DialogFigures& out) {
    out.opened = true;
    WindowHandle zoomIn = automation::findControl(dialog, kZoomIn);
    WindowHandle zoomOut = automation::findControl(dialog, kZoomOut);
    const kivo::ui::Rect frame = automation::readState(automation::findControl(dialog, kPreviewFrame)).rect;
    if (WindowHandle stackWindow = automation::findWindow(kStackName))
        for (const std::string& item : automation::readState(automation::findControl(stackWindow, kCurrentStack)).items)
            out.stack += (out.stack.empty() ? "" : ", ") + item;
    auto enabled = [](WindowHandle button) { return automation::readState(button).enabled; };
    auto firePreview = [&](Figures& figures) { figures.add(secondsOf([] { automation::advanceClock(400); })); };

    // The first preview, then more at 100 % after a zoom in and out, which
    // restart the refresh timer.
    firePreview(out.previewAtOne);
    for (int32_t i = 1; i < runs; ++i) {
        out.zoom.add(secondsOf([&] { automation::click(zoomIn); }));
        out.zoom.add(secondsOf([&] { automation::click(zoomOut); }));
        firePreview(out.previewAtOne);
    }
    timeDrag(dialog, frame, 60 * runs, out.dragAtOne);
    // The before view on the processed preview: B held, then let go.
    firePreview(out.previewAtOne);
    for (int32_t i = 0; i < 10 * runs; ++i) {
        out.before.add(secondsOf([&] { automation::keyDown(dialog, 'B', 0); }));
        out.after.add(secondsOf([&] { automation::keyUp(dialog, 'B', 0); }));
    }
    const kivo::ui::Point middle{frame.left + frame.width() / 2, frame.top + frame.height() / 2};
    for (int32_t i = 0; i < runs; ++i) {
        out.wheel.add(secondsOf([&] { automation::mouseWheel(dialog, middle, kivo::ui::kWheelNotch); }));
        out.wheel.add(secondsOf([&] { automation::mouseWheel(dialog, middle, -kivo::ui::kWheelNotch); }));
    }

    // Up to the largest scale, dragging there; then down to the whole image.
    while (enabled(zoomIn)) out.zoom.add(secondsOf([&] { automation::click(zoomIn); }));
    timeDrag(dialog, frame, 60 * runs, out.dragAtEight);
    while (enabled(zoomOut)) out.zoom.add(secondsOf([&] { automation::click(zoomOut); }));
    for (int32_t i = 0; i < runs; ++i) {
        if (i > 0) {
            automation::click(zoomIn);
            automation::click(zoomOut);
        }
        firePreview(out.previewWhole);
    }
    driveEnlarged(dialog, runs, out);
    automation::closeWindow(dialog);
}

// The preview box as the dialog measures it: the preview frame of the
// filter's dialog template, less its one-pixel edge.
Rect16 previewBoxOf(void* filterLibrary) {
    auto* dialog = static_cast<const DialogTemplate*>(
        kivo::resources::findResource(filterLibrary, kivo::resources::kTypeDialog, kMainDialog));
    for (uint32_t i = 0; dialog && i < dialog->itemCount; ++i)
        if (dialog->items[i].id == kPreviewFrame) {
            const DialogItemTemplate& item = dialog->items[i];
            const kivo::ui::Rect r = kivo::ui::dialogRectToPixels(item.x, item.y, item.width, item.height);
            return Rect16{int16_t(r.top + 1), int16_t(r.left + 1), int16_t(r.bottom - 1), int16_t(r.right - 1)};
        }
    return Rect16{};
}

struct ControllerFigures {
    Figures preview, zoom, drag;
};

// The controller's calls as the dialog makes them, on the built modules'
// effects, with the host program's buffer services.
ControllerFigures timeController(Document& document, const Rect16& box, int32_t runs) {
    namespace filter = kivo::filter;
    std::vector<std::unique_ptr<kivo::testing::LoadedModule>> modules;
    std::vector<kivo::testing::EffectHandle> owned;
    std::vector<kivo::Effect*> effects;
    for (const StackEntry& entry : kStack) {
        modules.push_back(std::make_unique<kivo::testing::LoadedModule>(KIVO_MODULE_DIR "/" + std::string(entry.module)));
        owned.push_back(modules.back()->create(entry.name, document.width, document.height));
        kivo::testing::loadSettings(*owned.back(), entry.settings);
        effects.push_back(owned.back().get());
    }
    FilterRecord record{};
    record.imageSize = {int16_t(document.height), int16_t(document.width)};
    record.planes = int16_t(document.planes);
    record.filterRect = kivo::hostkit::wholeImage(document);
    record.imageMode = document.imageMode;
    record.bufferProcs = kivo::hostkit::hostBufferProcs();
    auto mapOf = [&](uint8_t* data, int32_t rows, int32_t columns) {
        return kivo::pixelMapOver(data, kivo::MapLayout{.rows = rows, .columns = columns,
                                                        .imageMode = document.imageMode,
                                                        .pixelStride = document.planes,
                                                        .rowStride = columns * document.planes});
    };
    const int32_t boxRows = box.bottom - box.top, boxColumns = box.right - box.left;
    std::vector<uint8_t> buffer(size_t(boxRows) * boxColumns * document.planes);
    const PixelMap image = mapOf(document.pixels.data(), document.height, document.width);
    PixelMap preview = mapOf(buffer.data(), boxRows, boxColumns);
    const filter::ImageExtent extent{document.width, document.height};
    filter::PreviewState state{box, 1.0, {}, {}};
    filter::resetView(state, extent);

    ControllerFigures figures;
    for (int32_t i = 0; i < runs; ++i)
        figures.preview.add(secondsOf([&] {
            filter::resample(state, image, preview);
            filter::runPreview(record, effects, state, extent, preview);
        }));
    for (int32_t i = 0; i < runs; ++i) {
        while (filter::canZoomIn(state, extent))
            figures.zoom.add(secondsOf([&] {
                filter::zoomIn(state, extent);
                filter::resample(state, image, preview);
            }));
        while (filter::canZoomOut(state, extent))
            figures.zoom.add(secondsOf([&] {
                filter::zoomOut(state, extent);
                filter::resample(state, image, preview);
            }));
        filter::resetView(state, extent);
    }
    for (int32_t i = 0; i < 60 * runs; ++i)
        figures.drag.add(secondsOf([&] {
            filter::panBy(state, extent, int16_t(i % 40 < 20 ? 3 : -3), int16_t(i % 30 < 15 ? 2 : -2));
            filter::resample(state, image, preview);
        }));
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    std::string photoPath = KIVO_SOURCE_DIR "/samples/astronaut.png";
    int32_t runs = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--photo" && i + 1 < argc)
            photoPath = argv[++i];
        else if (argument == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--photo IMAGE] [--runs N]\n", argv[0]);
            return 2;
        }
    }
    Document document;
    std::string origin;
    try {
        const Document photo = kivo::filterhost::readImageFile(photoPath);
        origin = fs::path(photoPath).filename().string() +
                 (photo.width >= kWidth && photo.height >= kHeight ? ", cropped" : ", tiled");
        document = tiledPhoto(photo, kWidth, kHeight);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }

    const fs::path folder = fs::temp_directory_path() / ("kivo-dialog-bench-" + std::to_string(getpid()));
    if (!makeInstallFolder(folder)) {
        std::fprintf(stderr, "cannot make an install folder with the built filter and modules in %s\n",
                     folder.c_str());
        return 2;
    }
    std::ofstream(folder / "Data" / "KivoStack.dat") << kHostWindow << ":0:0:3:" << kStackName << ":" << stackText();

    kivo::ui::setMessageBoxHandler([](const kivo::ui::MessageBoxRequest& request) {
        std::fprintf(stderr, "box \"%s\": %s\n", request.caption.c_str(), request.text.c_str());
        return kivo::ui::defaultAnswer(request.style);
    });
    DialogFigures figures;
    automation::setModalDriver([&](WindowHandle dialog) {
        if (automation::readState(dialog).text == "Kivo.Pro 3") driveDialog(dialog, runs, figures);
    });
    int16_t result = 0;
    Rect16 box{};
    {
        kivo::hostkit::FilterLibrary library((folder / "KivoStack.8bf").string());
        box = previewBoxOf(library.handle());
        kivo::hostkit::FilterSession session(library.entry(), std::atol(kHostWindow));
        kivo::hostkit::RunRequest request;
        request.filterRect = kivo::hostkit::wholeImage(document);
        request.showDialog = true;
        result = session.run(document, request).result;
    }
    fs::remove_all(folder);
    const ControllerFigures controller = timeController(document, box, runs);

    std::printf("%d x %d RGB photo (%s), one thread\n", kWidth, kHeight, origin.c_str());
    std::printf("Stack %s; preview box %d x %d pixels\n", kStackLabel, box.right - box.left, box.bottom - box.top);
    std::printf("\n%-44s %8s %8s %8s %8s %6s\n", "milliseconds", "best", "median", "worst", "goal", "steps");
    std::printf("the main dialog, headless:\n");
    if (figures.opened) {
        printRow("  preview at 100 % (timer to displayPixels)", figures.previewAtOne, kPreviewGoal);
        printRow("  preview of the whole image", figures.previewWhole, kPreviewGoal);
        printRow("  zoom step (click to displayPixels)", figures.zoom, kStepGoal);
        printRow("  drag step at 100 %", figures.dragAtOne, kStepGoal);
        printRow("  drag step at the largest scale", figures.dragAtEight, kStepGoal);
        printRow("  wheel step about the pointer", figures.wheel, kStepGoal);
        printRow("  before view (B down to displayPixels)", figures.before, kStepGoal);
        printRow("  processed view again (B up)", figures.after, kStepGoal);
        if (figures.stack.empty()) std::printf("  (the stack window did not list the Stack)\n");
        std::printf("the main dialog enlarged to %d x %d (preview box %d x %d), headless:\n", kLargeWidth, kLargeHeight,
                    figures.largeFrame.width() - 2, figures.largeFrame.height() - 2);
        printRow("  preview at 100 % (timer to displayPixels)", figures.largeAtOne, kLargePreviewGoal);
        printRow("  preview of the whole image", figures.largeWhole, kLargePreviewGoal);
        printRow("  before view (B down to displayPixels)", figures.largeBefore, kStepGoal);
        printRow("  processed view again (B up)", figures.largeAfter, kStepGoal);
    } else {
        std::printf("  did not open (run result %d)\n", result);
    }
    std::printf("the preview controller alone:\n");
    printRow("  resample and Stack run at 100 %", controller.preview, kPreviewGoal);
    printRow("  zoom step and resample", controller.zoom, kStepGoal);
    printRow("  drag step and resample at 100 %", controller.drag, kStepGoal);
    return 0;
}
