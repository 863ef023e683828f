// The plug-in inside GIMP, headless: one gimp-console session with a private
// profile under the build tree (the plug-in installed there by
// scripts/install-gimp.sh) takes every case of a Script-Fu file, and the
// images GIMP exports are compared with filterhost's results on the same
// images, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "document/Document.h"
#include "images/ImageFile.h"

namespace kivo::gimp::test {
namespace {

using filterhost::ReadOptions;
using filterhost::readImageFile;
using hostkit::ColourSpace;
using hostkit::Document;

const std::string kBuild = KIVO_BUILD_DIR;
const std::string kSource = KIVO_SOURCE_DIR;
const std::string kFilterhost = KIVO_FILTERHOST;
const std::string kGimpConsole = KIVO_GIMP_CONSOLE;
const std::string kFolder = kBuild + "/tests/gimp-batch";
const std::string kFilter = kBuild + "/plugin/KivoStack.8bf";
const std::string kPhoto = kSource + "/samples/astronaut.png";
const std::string kStackFile = kSource + "/samples/stacks/sample.stk";

std::string at(const std::string& name) { return kFolder + "/" + name; }

struct StackCase {
    const char* name;
    const char* text;
};

constexpr StackCase kStacks[] = {
    {"blur", "Gaussian Blur,8;"},
    {"simplifier-one", "Simplifier One,108,109,109,300,0;"},
    {"simplifier-three", "Simplifier Three,108,4,48,480,4800;"},
    {"unsharp", "Unsharp Mask,3,4,4;"},
    {"three", "Simplifier One,108,109,109,300,0;Gaussian Blur,4;Unsharp Mask,2,10,4;"},
};

// The precisions wider than 8 bits, which hold every 8-bit gamma-encoded
// sample exactly, so that a round trip through them and back changes nothing.
constexpr const char* kWidePrecisions[] = {
    "PRECISION-U16-LINEAR",   "PRECISION-U16-GAMMA",  "PRECISION-U32-LINEAR",  "PRECISION-U32-GAMMA",
    "PRECISION-HALF-LINEAR",  "PRECISION-HALF-GAMMA", "PRECISION-FLOAT-LINEAR", "PRECISION-FLOAT-GAMMA",
    "PRECISION-DOUBLE-LINEAR", "PRECISION-DOUBLE-GAMMA",
};

// The inputs besides the photo: RGBA with every kind of alpha (fully
// transparent pixels keep their colours, which the export keeps too).
const std::string kRgba = "rgba.png";

// The rectangle selected, and the ellipse's bounds (x, y, width, height).
constexpr int kRectangle[] = {100, 80, 200, 150};
constexpr int kEllipse[] = {120, 90, 250, 180};

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) out += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

// The cases, as Script-Fu. The inputs are loaded once and each case works
// on a copy (GIMP starts a process for every file load and export, and for
// every call of the filter). Each case is caught, so that one failing case
// leaves the others to run.
std::string scriptFu() {
    std::ostringstream s;
    s << "(define (kivo-open path) (car (gimp-file-load RUN-NONINTERACTIVE path path)))\n"
         "(define (kivo-layer img) (car (gimp-image-get-active-drawable img)))\n"
         "(define (kivo-export img drw path) (file-png-save2 RUN-NONINTERACTIVE img drw path path 0 1 0 0 0 0 0 0 1))\n"
         "(define (kivo-apply img mode file text) (plug-in-kivo-stack mode img (kivo-layer img) file text))\n"
         "(define (kivo-case source out prepare apply finish)\n"
         "  (let ((img (car (gimp-image-duplicate source))))\n"
         "    (prepare img) (catch #f (apply img)) (finish img)\n"
         "    (kivo-export img (kivo-layer img) out) (gimp-image-delete img)))\n"
         "(define (nothing img) #t)\n"
         "(define (text stack) (lambda (img) (kivo-apply img RUN-NONINTERACTIVE \"\" stack)))\n"
      << "(define photo (kivo-open " << quoted(kPhoto) << "))\n"
      << "(define rgba (kivo-open " << quoted(at(kRgba)) << "))\n";
    auto kase = [&](const std::string& source, const std::string& out, const std::string& prepare,
                    const std::string& apply, const std::string& finish) {
        s << "(catch #f (kivo-case " << source << " " << quoted(at(out)) << " " << prepare << " " << apply << " "
          << finish << "))\n";
    };
    for (const StackCase& stack : kStacks) {
        kase("photo", std::string("photo-") + stack.name + ".png", "nothing", "(text " + quoted(stack.text) + ")",
             "nothing");
        kase("rgba", std::string("rgba-") + stack.name + ".png", "nothing", "(text " + quoted(stack.text) + ")",
             "nothing");
    }
    // The filter takes 8 bits; other precisions go there and back.
    for (const char* precision : kWidePrecisions)
        kase("photo", std::string("photo-blur-") + precision + ".png",
             "(lambda (img) (gimp-image-convert-precision img " + std::string(precision) + "))",
             "(text \"Gaussian Blur,8;\")", "(lambda (img) (gimp-image-convert-precision img PRECISION-U8-GAMMA))");
    for (const char* grey : {"photo", "rgba"})
        kase(grey, std::string(grey) + "-grey-blur.png",
             "(lambda (img) (gimp-image-convert-grayscale img) (kivo-export img (kivo-layer img) " +
                 quoted(at(std::string(grey) + "-grey-in.png")) + "))",
             "(text \"Gaussian Blur,8;\")", "nothing");
    kase("photo", "stack-file.png", "nothing",
         "(lambda (img) (kivo-apply img RUN-NONINTERACTIVE " + quoted(kStackFile) + " \"\"))", "nothing");
    // Selections: the ellipse's mask is exported too (from a copy, whose
    // saved selection becomes its active drawable), to tell the pixels fully
    // inside from those on its soft edge.
    auto select = [](const char* how, const int* box) {
        return "(lambda (img) (gimp-image-select-" + std::string(how) + " img CHANNEL-OP-REPLACE " +
               std::to_string(box[0]) + " " + std::to_string(box[1]) + " " + std::to_string(box[2]) + " " +
               std::to_string(box[3]) + "))";
    };
    kase("photo", "rectangle-blur.png", select("rectangle", kRectangle), "(text \"Gaussian Blur,8;\")", "nothing");
    kase("photo", "ellipse-blur.png", select("ellipse", kEllipse), "(text \"Gaussian Blur,8;\")",
         "(lambda (img) (let ((copy (car (gimp-image-duplicate img)))) (kivo-export copy (car (gimp-selection-save "
         "copy)) " + quoted(at("ellipse-mask.png")) + ")))");
    // An unknown effect, or an indexed layer, fails the procedure and changes nothing.
    kase("photo", "unknown-effect.png", "nothing", "(text \"Gaussian Blur,8;Gausian Blur,4;\")", "nothing");
    kase("photo", "indexed.png",
         "(lambda (img) (gimp-image-convert-indexed img CONVERT-DITHER-NONE CONVERT-PALETTE-GENERATE 16 FALSE FALSE \"\"))",
         "(text \"Gaussian Blur,8;\")", "nothing");
    // The repeat: the Stack the session applied last, without being given it.
    kase("photo", "before-repeat.png", "nothing", "(text \"Unsharp Mask,3,4,4;\")", "nothing");
    kase("rgba", "repeat.png", "nothing", "(lambda (img) (kivo-apply img RUN-WITH-LAST-VALS \"\" \"\"))",
         "nothing");
    return s.str();
}

std::string gimpLog;

// filterhost's result of a Stack on an image, made once.
Document expected(const std::string& in, const std::string& stack, const std::string& extra = "") {
    const std::string out = at("expected-" + std::to_string(std::hash<std::string>()(in + stack + extra)) + ".png");
    if (!std::filesystem::exists(out)) {
        const std::string command = kFilterhost + " run --plugin " + kFilter + " --stack-text '" + stack + "' " +
                                    extra + " " + in + " " + out + " 2>>" + at("filterhost.log");
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    return readImageFile(out);
}

Document exported(const std::string& name, bool keepGrey = false) {
    ReadOptions options;
    options.keepGrey = keepGrey;
    return readImageFile(at(name), options);
}

// Where two documents of one shape first differ, or empty.
std::string firstDifference(const Document& a, const Document& b) {
    if (a.width != b.width || a.height != b.height || a.planes != b.planes)
        return "shape " + std::to_string(a.width) + "x" + std::to_string(a.height) + "x" + std::to_string(a.planes) +
               " against " + std::to_string(b.width) + "x" + std::to_string(b.height) + "x" + std::to_string(b.planes);
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (a.pixels[i] != b.pixels[i]) {
            const size_t pixel = i / static_cast<size_t>(a.planes);
            return "pixel (" + std::to_string(pixel % a.width) + ", " + std::to_string(pixel / a.width) + ") plane " +
                   std::to_string(i % a.planes) + ": " + std::to_string(a.pixels[i]) + " against " +
                   std::to_string(b.pixels[i]);
        }
    return "";
}

class GimpBatch : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::filesystem::remove_all(kFolder);
        std::filesystem::create_directories(kFolder);
        Document rgba = hostkit::makeDocument(320, 240, 4, ColourSpace::RGB, true);
        for (int32_t r = 0; r < rgba.height; ++r)
            for (int32_t c = 0; c < rgba.width; ++c) {
                uint8_t* p = rgba.row(r) + c * 4;
                p[0] = static_cast<uint8_t>(c * 255 / rgba.width);
                p[1] = static_cast<uint8_t>(r * 255 / rgba.height);
                p[2] = static_cast<uint8_t>((r / 16 + c / 16) % 2 ? 200 : 40);
                p[3] = static_cast<uint8_t>(c < 40 ? 0 : c < 80 ? 255 : (r * 7 + c * 3) % 256);
            }
        filterhost::writeImageFile(at(kRgba), rgba, {});
        std::ofstream(at("cases.scm")) << scriptFu();
        const std::string profile = at("profile");
        for (const char* folder : {"brushes", "dynamics", "gradients", "palettes", "patterns", "tool-presets"})
            std::filesystem::create_directories(profile + "/" + folder);
        const std::string environment = "GIMP2_DIRECTORY=" + profile + " ";
        const std::string install =
            environment + kSource + "/scripts/install-gimp.sh " + kBuild + " >" + at("install.log") + " 2>&1";
        ASSERT_EQ(std::system(install.c_str()), 0) << install;
        const std::string gimp = environment + kGimpConsole + " -i -d -f -b '(load " + quoted(at("cases.scm")) +
                                 ")' -b '(gimp-quit 0)' >" + at("gimp.log") + " 2>&1";
        ASSERT_EQ(std::system(gimp.c_str()), 0) << gimp;
        std::ifstream log(at("gimp.log"));
        gimpLog.assign(std::istreambuf_iterator<char>(log), {});
    }
};

TEST_F(GimpBatch, EveryStackOnThePhotoAndOnRgbaEqualsFilterhost) {
    for (const StackCase& stack : kStacks) {
        EXPECT_EQ(firstDifference(exported(std::string("photo-") + stack.name + ".png"), expected(kPhoto, stack.text)),
                  "")
            << stack.name;
        EXPECT_EQ(firstDifference(exported(std::string("rgba-") + stack.name + ".png"), expected(at(kRgba), stack.text)),
                  "")
            << stack.name << " on RGBA";
    }
}

TEST_F(GimpBatch, OtherPrecisionsAndGreyGoThroughEightBits) {
    for (const char* precision : kWidePrecisions)
        EXPECT_EQ(firstDifference(exported(std::string("photo-blur-") + precision + ".png"),
                                  expected(kPhoto, "Gaussian Blur,8;")),
                  "")
            << precision;
    // filterhost reads grey as RGB; GIMP keeps the drawable grey, and its alpha.
    for (const std::string source : {"photo", "rgba"}) {
        Document grey = exported(source + "-grey-blur.png", true);
        ASSERT_EQ(grey.colourSpace, ColourSpace::Grey) << source;
        ASSERT_EQ(grey.hasTransparency, source == "rgba");
        EXPECT_EQ(firstDifference(hostkit::greyAsRgb(grey), expected(at(source + "-grey-in.png"), "Gaussian Blur,8;")),
                  "")
            << source;
    }
}

TEST_F(GimpBatch, AStackFileIsAppliedAsFilterhostAppliesIt) {
    const std::string out = at("expected-stack-file.png");
    const std::string command =
        kFilterhost + " run --plugin " + kFilter + " --stack " + kStackFile + " " + kPhoto + " " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(firstDifference(exported("stack-file.png"), readImageFile(out)), "");
}

// Outside the selection the photo is as it was; inside, where the selection
// is fully on, it is the filter's result on the selection's bounds.
TEST_F(GimpBatch, SelectionsBlendTheResultOfTheirBounds) {
    const Document photo = readImageFile(kPhoto);
    struct Selection {
        const char* name;
        const int* box;
    };
    for (const Selection& selection : {Selection{"rectangle", kRectangle}, Selection{"ellipse", kEllipse}}) {
        const int* box = selection.box;
        Document mask = hostkit::makeDocument(photo.width, photo.height, 1, ColourSpace::Grey, false);
        if (selection.box == kEllipse) {
            mask = exported("ellipse-mask.png", true);
        } else {
            for (int r = box[1]; r < box[1] + box[3]; ++r) std::fill_n(mask.row(r) + box[0], box[2], 255);
        }
        const std::string rect = std::to_string(box[0]) + "," + std::to_string(box[1]) + "," +
                                 std::to_string(box[0] + box[2]) + "," + std::to_string(box[1] + box[3]);
        const Document inside = expected(kPhoto, "Gaussian Blur,8;", "--rect " + rect);
        const Document result = exported(std::string(selection.name) + "-blur.png");
        ASSERT_EQ(result.pixels.size(), photo.pixels.size());
        int on = 0, off = 0, wrong = 0;
        for (size_t pixel = 0; pixel < mask.pixels.size(); ++pixel) {
            const uint8_t coverage = mask.pixels[pixel];
            if (coverage != 0 && coverage != 255) continue;
            const Document& want = coverage == 255 ? inside : photo;
            (coverage == 255 ? on : off)++;
            wrong += !std::equal(&result.pixels[pixel * 3], &result.pixels[pixel * 3 + 3], &want.pixels[pixel * 3]);
        }
        EXPECT_EQ(wrong, 0) << selection.name;
        EXPECT_GT(on, box[2] * box[3] / 2) << selection.name;
        EXPECT_GT(off, photo.width * photo.height / 2) << selection.name;
        EXPECT_NE(firstDifference(result, photo), "") << selection.name << ": nothing was filtered";
    }
}

TEST_F(GimpBatch, RefusalsFailTheProcedureWithTheirMessageAndChangeNothing) {
    EXPECT_NE(gimpLog.find("unknown effect \"Gausian Blur\" (did you mean \"Gaussian Blur\"?)"), std::string::npos)
        << gimpLog;
    EXPECT_EQ(firstDifference(exported("unknown-effect.png"), readImageFile(kPhoto)), "");
    EXPECT_NE(gimpLog.find("the filter takes no indexed layer"), std::string::npos) << gimpLog;
}

TEST_F(GimpBatch, WithLastValuesRepeatsTheStackTheSessionAppliedLast) {
    EXPECT_EQ(firstDifference(exported("before-repeat.png"), expected(kPhoto, "Unsharp Mask,3,4,4;")), "");
    EXPECT_EQ(firstDifference(exported("repeat.png"), expected(at(kRgba), "Unsharp Mask,3,4,4;")), "");
}

}  // namespace
}  // namespace kivo::gimp::test
