// The stack window: its lists, reordering by dragging, clearing, and Load
// Stack and Save Stack with their file dialogs.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/FileDialog.h"
#include "kivo/ui/Messages.h"
#include "kivo/ui/Mouse.h"
#include "resources/ResourceIds.h"

namespace kivo::testing {
namespace {

namespace auto_ = ui::automation;
namespace fs = std::filesystem;
using namespace filter;

using Names = std::vector<std::string>;

// Gives the file byte for byte; a file that cannot be opened reads as empty text.
std::string readAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The entries as the data file holds them, and below their names in the same order.
const std::string kThree = std::string(kGaussian) + kUnsharp + kSpreadWhite;
const Names kThreeNames = {"Gaussian Blur", "Unsharp Mask", "Spread White"};

// The three Simplifiers lead in counting order, where the alphabet would put Three before Two. The
// other effects follow alphabetically.
TEST_F(DialogTest, AvailableEffectsBeginWithTheSimplifiersOneTwoThree) {
    writeStack("");
    runDialog([&](OpenDialog& dialog) {
        EXPECT_EQ(dialog.available(),
                  (Names{"Simplifier One", "Simplifier Two", "Simplifier Three", "Directional Blur", "Gaussian Blur",
                         "Highlights Colour", "Highlights White", "Lowlights Black", "Radial Blur", "Radial Screen",
                         "Radial Simplifier", "Simplifier HSV", "Spread Black", "Spread White", "Unsharp Mask"}));
    });
}

TEST_F(DialogTest, DoubleClicksAddAndRemoveEffects) {
    writeStack(kGaussian);
    runDialog([&](OpenDialog& dialog) {
        // Row 0 of the available effects is Simplifier One. A double click adds it at the end of
        // the Stack, not at the front.
        EXPECT_TRUE(auto_::doubleClickListItem(dialog.stackControl(kAvailableEffectsList), 0));
        EXPECT_EQ(dialog.currentStack(), (Names{"Gaussian Blur", "Simplifier One"}));
        EXPECT_EQ(dialog.panelNames(), dialog.currentStack());
        EXPECT_EQ(dialog.caption(), "Custom");
        // In the current Stack a double click removes the row, here the Gaussian Blur.
        EXPECT_TRUE(auto_::doubleClickListItem(dialog.stackControl(kCurrentStackList), 0));
        EXPECT_EQ(dialog.currentStack(), Names{"Simplifier One"});
        EXPECT_EQ(dialog.panelNames(), dialog.currentStack());
        // The remaining panel has moved up to where the first panel begins.
        EXPECT_EQ(dialog.panels()[0].top, 274);
    });
}

// Dragging the second of three effects: onto the placeholder moves it to the
// end, onto the third leaves the order, onto the first makes it first.
TEST_F(DialogTest, DraggingInCurrentStackReordersStackListAndPanels) {
    struct Case {
        int32_t to;
        Names order;
        const char* caption;
    };
    // The target row is counted with the dragged effect still in the list. Once it is taken out,
    // row 3 is index 2, the end; row 2 is index 1, its old place; row 0 stays 0. Only a drag that
    // changes the order turns the caption to "Custom".
    const Case cases[] = {
        {3, {"Gaussian Blur", "Spread White", "Unsharp Mask"}, "Custom"},
        {2, kThreeNames, "Mine"},
        {0, {"Unsharp Mask", "Gaussian Blur", "Spread White"}, "Custom"},
    };
    for (const Case& c : cases) {
        writeStack(kThree);
        const int16_t result = runDialog([&](OpenDialog& dialog) {
            // Taken before the drag: reordering must not change the height of the dialog.
            const int32_t height = dialog.height();
            EXPECT_TRUE(auto_::dragListItem(dialog.stackControl(kCurrentStackList), 1, c.to));
            EXPECT_EQ(dialog.currentStack(), c.order) << c.to;
            EXPECT_EQ(dialog.panelNames(), c.order) << c.to;
            EXPECT_EQ(dialog.height(), height);
            EXPECT_EQ(dialog.caption(), c.caption);
            const auto list = dialog.state(kCurrentStackList);
            // The drop must clear the insert mark and leave no row selected.
            EXPECT_EQ(list.insertMark, ui::kNoItem);
            EXPECT_EQ(list.selection, ui::kNoItem);
            // The panels stay packed from the origin down.
            int32_t top = 274;
            std::vector<ui::Rect> panels = dialog.panels();
            // Sorted from top to bottom so that each panel can be checked against the bottom of
            // the one above, whatever order panels() gives them in.
            std::sort(panels.begin(), panels.end(), [](const ui::Rect& a, const ui::Rect& b) { return a.top < b.top; });
            for (const ui::Rect& panel : panels) {
                EXPECT_EQ(panel.top, top);
                top = panel.bottom;
            }
            // The data file checked below is written when the dialog is closed with OK.
            EXPECT_TRUE(auto_::click(dialog.control(ui::kIdOk)));
        });
        EXPECT_EQ(result, 0);
        std::string text;
        for (const std::string& name : c.order)
            text += name == "Gaussian Blur" ? kGaussian : name == "Unsharp Mask" ? kUnsharp : kSpreadWhite;
        // The 3 before the name is the number of effects. The entries must stand in the new order
        // with their settings unchanged.
        EXPECT_EQ(host.readDataFile(), "4242:0:1:3:" + std::string(c.caption) + ":" + text);
    }
}

TEST_F(DialogTest, DraggingInSelectedOnlyModeKeepsTheShownEffect) {
    writeStack(kThree);
    runDialog([&](OpenDialog& dialog) {
        EXPECT_TRUE(auto_::chooseMenuItem(dialog.main, kMenuDisplayMode));
        // Shows the Unsharp Mask, at index 1.
        EXPECT_TRUE(auto_::pickComboItem(dialog.control(kSelectedEffectCombo), 1));
        // Moves the Gaussian Blur from the front to the end, so the shown effect goes from index 1
        // to 0. The panel and the selection must follow the effect; keeping the index would show
        // Spread White.
        EXPECT_TRUE(auto_::dragListItem(dialog.stackControl(kCurrentStackList), 0, 3));
        EXPECT_EQ(dialog.currentStack(), (Names{"Unsharp Mask", "Spread White", "Gaussian Blur"}));
        EXPECT_EQ(dialog.panelNames(), Names{"Unsharp Mask"});
        EXPECT_EQ(dialog.state(kSelectedEffectCombo).items, dialog.currentStack());
        EXPECT_EQ(dialog.state(kSelectedEffectCombo).selection, 0);
    });
}

TEST_F(DialogTest, PressingOnThePlaceholderStartsNoDrag) {
    writeStack(kThree);
    runDialog([&](OpenDialog& dialog) {
        ui::WindowHandle list = dialog.stackControl(kCurrentStackList);
        // The row just below the last effect, where the placeholder appears.
        const ui::Rect rect = dialog.state(kCurrentStackList).rect;
        // The middle of the fourth row: three full rows down and half a row more.
        const ui::Point below{rect.left + rect.width() / 2, rect.top + 1 + 3 * ui::kListItemHeight + ui::kListItemHeight / 2};
        EXPECT_TRUE(auto_::mousePress(dialog.stackWindow(), below));
        // One pixel past the threshold, enough to begin a drag if the press had been on an effect.
        EXPECT_TRUE(auto_::mouseMove(dialog.stackWindow(), {below.x, below.y + ui::kDragThreshold + 1}));
        // A drag would hold the mouse capture, so none may be held here.
        EXPECT_EQ(ui::getCapture(), nullptr);
        EXPECT_TRUE(auto_::mouseRelease(dialog.stackWindow(), below));
        EXPECT_EQ(dialog.currentStack(), kThreeNames);
        EXPECT_EQ(ui::listInsertMark(list), ui::kNoItem);
        EXPECT_EQ(dialog.panelNames(), kThreeNames);
    });
}

TEST_F(DialogTest, ClearStackEmptiesStackListsAndPanelsAndOnAnEmptyStackOnlyRenames) {
    writeStack(kThree);
    runDialog([&](OpenDialog& dialog) {
        EXPECT_TRUE(auto_::click(dialog.stackControl(kClearStackButton)));
        EXPECT_TRUE(dialog.currentStack().empty());
        EXPECT_TRUE(dialog.panels().empty());
        EXPECT_EQ(dialog.height(), 323);
        EXPECT_EQ(dialog.caption(), "Custom");
        // With no effects the combo box shows this one line in place of names.
        EXPECT_EQ(dialog.state(kSelectedEffectCombo).items, Names{"---Empty Stack---"});
    });
    // Clearing an empty Stack has nothing to remove, yet the name still changes from "Mine" to
    // "Custom".
    writeStack("");
    runDialog([&](OpenDialog& dialog) {
        EXPECT_EQ(dialog.caption(), "Mine");
        EXPECT_TRUE(auto_::click(dialog.stackControl(kClearStackButton)));
        EXPECT_EQ(dialog.caption(), "Custom");
        EXPECT_EQ(auto_::pendingTimers().at(0).due, 400);  // nothing to recompute
    });
}

// While a file dialog is up the main dialog takes no input.
bool mainUsableWhileChoosing = true;
// What the chooser below answers; a test sets it before it clicks.
std::string chooserAnswer;
// Takes the place of the file dialog and looks at the main dialog while the request is being
// answered, the only moment at which it should be disabled. The flag starts as true, so a chooser
// that is never called fails the test too.
std::optional<std::string> recordingChooser(const ui::FileDialogRequest& request) {
    // The request is owned by the stack window, and the main dialog is the top-level window that
    // owns that one in turn.
    for (ui::WindowHandle window : ui::topLevelWindows())
        if (window != request.owner && ui::getOwner(request.owner) == window)
            mainUsableWhileChoosing = ui::isInputEnabled(window);
    return chooserAnswer;
}

TEST_F(DialogTest, LoadingInSelectedOnlyModeShowsTheFirstPanelAndTheNewStack) {
    writeStack(kThree);
    const fs::path file = host.folder() / "Data" / "two.stk";
    std::ofstream(file) << "2:" << kUnsharp << kSpreadWhite;
    chooserAnswer = file.string();
    // The chooser stays set beyond this test, so the previous one is kept and put back at the end.
    const ui::FileChooser previous = ui::setFileChooser(recordingChooser);
    runDialog([&](OpenDialog& dialog) {
        EXPECT_TRUE(auto_::chooseMenuItem(dialog.main, kMenuDisplayMode));
        // Picks Spread White, which the loaded file holds too, at index 1. Showing Unsharp Mask
        // afterwards means that loading goes back to the first effect and follows neither the old
        // index nor the old name.
        EXPECT_TRUE(auto_::pickComboItem(dialog.control(kSelectedEffectCombo), 2));
        // Moves the clock on, so that a timer started by the load is due at 500 and can be told
        // from one started on opening, due at 400.
        auto_::advanceClock(100);
        EXPECT_TRUE(auto_::click(dialog.stackControl(kLoadStackButton)));
        const auto requests = auto_::shownFileDialogs();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].kind, ui::FileDialogKind::open);
        // The stack window owns the file dialog, not the main dialog.
        EXPECT_EQ(requests[0].owner, dialog.stackWindow());
        ASSERT_EQ(requests[0].filters.size(), 1u);
        EXPECT_EQ(requests[0].filters[0].description, "Kivo Stack Files");
        EXPECT_EQ(requests[0].filters[0].pattern, "*.STK");
        EXPECT_EQ(requests[0].initialFolder, (host.folder() / "Data").string());
        EXPECT_TRUE(requests[0].fileMustExist);

        EXPECT_EQ(dialog.currentStack(), (Names{"Unsharp Mask", "Spread White"}));
        EXPECT_EQ(dialog.panelNames(), Names{"Unsharp Mask"});
        EXPECT_EQ(dialog.state(kSelectedEffectCombo).items, dialog.currentStack());
        EXPECT_EQ(dialog.state(kSelectedEffectCombo).selection, 0);
        EXPECT_EQ(dialog.caption(), "two");
        EXPECT_EQ(auto_::pendingTimers().at(0).due, 100 + 400);
        // Once the file dialog is gone, the stack window is active again and the main dialog takes
        // input.
        EXPECT_EQ(ui::activeWindow(), dialog.stackWindow());
        EXPECT_TRUE(ui::isInputEnabled(dialog.main));
    });
    // An ASSERT that fails inside the lambda leaves only the lambda, so this line is still
    // reached.
    ui::setFileChooser(previous);
    EXPECT_FALSE(mainUsableWhileChoosing);
}

// The name typed is kept, with ".stk" added unless it holds ".stk" (with its
// case); the Stack is named after it, a ":" made "_", and the next run
// restores it from the data file.
TEST_F(DialogTest, SavingWritesTheFileByTheStackFileRuleAndNamesTheStack) {
    struct Case {
        const char* typed;
        const char* written;
        const char* name;
    };
    // "MINE.STK" has no ".stk" in small letters, so the file gets a second extension. The Stack is
    // named after the path as typed: the written path would give "MINE.STK", as only the last
    // extension is dropped. "a:b" keeps its colon in the file name, and only the Stack name has
    // "_".
    const Case cases[] = {{"mine", "mine.stk", "mine"}, {"MINE.STK", "MINE.STK.stk", "MINE"}, {"a:b", "a:b.stk", "a_b"}};
    for (const Case& c : cases) {
        writeStack(std::string(kGaussian) + kUnsharp);
        const fs::path data = host.folder() / "Data";
        // Queued before the run, as the click on Save Stack asks for the answer at once.
        auto_::answerNextFileDialog((data / c.typed).string());
        runDialog([&](OpenDialog& dialog) {
            EXPECT_TRUE(auto_::click(dialog.stackControl(kSaveStackButton)));
            const auto requests = auto_::shownFileDialogs();
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].kind, ui::FileDialogKind::save);
            EXPECT_TRUE(requests[0].overwritePrompt);
            EXPECT_TRUE(requests[0].createPrompt);
            EXPECT_EQ(dialog.caption(), c.name);
            // Closing with OK puts the new name into the data file, which the second run below
            // opens with.
            EXPECT_TRUE(auto_::click(dialog.control(ui::kIdOk)));
        });
        EXPECT_EQ(readAll(data / c.written), std::string("2:") + kGaussian + kUnsharp) << c.typed;
        // In the Stack file only the count stands before the entries; the data file also holds the
        // name there.
        EXPECT_EQ(host.readDataFile(), "4242:0:1:2:" + std::string(c.name) + ":" + kGaussian + kUnsharp);
        runDialog([&](OpenDialog& dialog) {
            EXPECT_EQ(dialog.currentStack(), (Names{"Gaussian Blur", "Unsharp Mask"}));
            EXPECT_EQ(dialog.caption(), c.name);
        });
        // Lets the next case start without the dialogs and answers of this one, as it again
        // expects exactly one request.
        auto_::resetAll();
    }
}

// A name typed without extension names the file with ".stk" that the
// overwrite prompt asks about; answering No leaves the file as it was.
TEST_F(DialogTest, SavingOverAnExistingFileAsksFirst) {
    writeStack(kGaussian);
    const fs::path existing = host.folder() / "Data" / "mine.stk";
    std::ofstream(existing) << "1:" << kUnsharp;
    // No comes first and must leave the Unsharp Mask in the file. The Yes round then starts from
    // that same content and replaces it with the Gaussian Blur.
    for (int answer : {ui::kAnswerNo, ui::kAnswerYes}) {
        host.boxes.clear();
        host.answers = {answer};
        // Typed without the extension, so the prompt must be about "mine.stk", the file that would
        // be overwritten, and not about "mine".
        auto_::answerNextFileDialog((host.folder() / "Data" / "mine").string());
        runDialog([&](OpenDialog& dialog) { EXPECT_TRUE(auto_::click(dialog.stackControl(kSaveStackButton))); });
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_NE(host.boxes[0].text.find(existing.string()), std::string::npos);
        EXPECT_EQ(readAll(existing), std::string("1:") + (answer == ui::kAnswerYes ? kGaussian : kUnsharp));
        auto_::resetAll();
    }
}

TEST_F(DialogTest, SaveStackWithAnEmptyStackShowsNoDialog) {
    writeStack("");
    runDialog([&](OpenDialog& dialog) {
        // The click is taken, but with nothing to save it ends before a file is asked for.
        EXPECT_TRUE(auto_::click(dialog.stackControl(kSaveStackButton)));
        EXPECT_TRUE(auto_::shownFileDialogs().empty());
    });
}

// A Stack file that cannot be read or written is reported in a box owned by
// the stack window, with the main dialog disabled meanwhile; the Stack, its
// panels and its name stay.
TEST_F(DialogTest, LoadAndSaveFailuresAreReportedAndLoseNothing) {
    struct Case {
        int32_t button;
        std::string path;
        std::string text;
    };
    // The folder is absent, so the file cannot be created in it.
    const std::string missing = (host.folder() / "missing" / "x").string();
    // The save message names the path with the ".stk" that was added; the load message names the
    // path as chosen.
    const Case cases[] = {
        {kLoadStackButton, "/proc/self/mem", "cannot open Stack file /proc/self/mem"},  // a file whose reading fails
        {kSaveStackButton, missing, "cannot save to Stack file " + missing + ".stk"},
    };
    for (const Case& c : cases) {
        writeStack(kThree);
        host.boxes.clear();
        // Starts as true, so the check after the run also fails if no box was shown.
        bool mainUsable = true;
        auto_::answerNextFileDialog(c.path);
        runDialog([&](OpenDialog& dialog) {
            // Runs while the box is up, the only time the main dialog should be disabled.
            host.onBox = [&](const ui::MessageBoxRequest&) { mainUsable = ui::isInputEnabled(dialog.main); };
            const int32_t height = dialog.height();
            EXPECT_TRUE(auto_::click(dialog.stackControl(c.button)));
            // Saving to a new file first asks whether to create it. That box is dropped so that
            // the checks below find the error box at index 0 in both cases.
            if (c.button == kSaveStackButton) {  // the create prompt came first
                ASSERT_FALSE(host.boxes.empty());
                EXPECT_NE(host.boxes[0].text.find("does not exist"), std::string::npos);
                host.boxes.erase(host.boxes.begin());
            }
            ASSERT_EQ(host.boxes.size(), 1u) << c.text;
            EXPECT_EQ(host.boxes[0].caption, "Kivo: error");
            EXPECT_EQ(host.boxes[0].text, c.text);
            EXPECT_EQ(host.boxes[0].owner, dialog.stackWindow());
            // A failed load must not have emptied the Stack beforehand: list, panels, height and
            // name are all as they were.
            EXPECT_EQ(dialog.currentStack(), kThreeNames);
            EXPECT_EQ(dialog.panelNames(), kThreeNames);
            EXPECT_EQ(dialog.height(), height);
            EXPECT_EQ(dialog.caption(), "Mine");
            EXPECT_TRUE(ui::isInputEnabled(dialog.main));
            // The handler refers to the dialog of this run, so it must not outlive the lambda.
            host.onBox = nullptr;
        });
        EXPECT_FALSE(mainUsable);
        auto_::resetAll();
    }
}

}  // namespace
}  // namespace kivo::testing
