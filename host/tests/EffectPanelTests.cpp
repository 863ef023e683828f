// The effect panels in the main dialog: adding up to the screen's height,
// selected-only mode and the combo, removing and inserting there, and
// switching between the modes.
#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Messages.h"
#include "resources/ResourceIds.h"

namespace kivo::testing {
namespace {

namespace auto_ = ui::automation;
using namespace filter;

using Names = std::vector<std::string>;

// Menu item 40002: all panels <-> selected only.
void switchMode(OpenDialog& dialog) { ASSERT_TRUE(auto_::chooseMenuItem(dialog.main, kMenuDisplayMode)); }

// Clicks Remove only if the selection worked; an index past the end makes this false.
bool removeItem(OpenDialog& dialog, int32_t index) {
    return auto_::selectListItem(dialog.stackControl(kCurrentStackList), index) &&
           auto_::click(dialog.stackControl(kRemoveButton));
}

TEST_F(DialogTest, AddingEffectsStopsBeforeTheDialogReachesTheScreensHeight) {
    writeStack("");
    // Starts true so that the check after the run fails if the box never appears.
    bool stackWindowUsable = true;
    runDialog([&](OpenDialog& dialog) {
        // Three of these panels fit under the 768 limit checked below; the fourth is the one
        // refused.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(dialog.add("Unsharp Mask"));
        const int32_t height = dialog.height();
        EXPECT_LT(height, 768);
        EXPECT_TRUE(host.boxes.empty());
        // Runs while the box is up, the only moment to see that the stack window is disabled. It
        // is set after the three adds that must raise no box.
        host.onBox = [&](const ui::MessageBoxRequest&) { stackWindowUsable = ui::isInputEnabled(dialog.stackWindow()); };

        // Still true, because add reports the selection and the click; the refusal shows in the
        // box and in the unchanged lists and height.
        EXPECT_TRUE(dialog.add("Unsharp Mask"));
        EXPECT_EQ(boxCaptions(), Names{"Cannot Add Current Effect"});
        EXPECT_EQ(host.boxes[0].text,
                  "Adding this effect will produce a Stack too large to view on the screen.\nEither click "
                  "'Effects->Show Selected Effect Only' or,\nswitch to a higher screen resolution.");
        EXPECT_EQ(host.boxes[0].owner, dialog.main);
        EXPECT_EQ(dialog.currentStack(), Names(3, "Unsharp Mask"));
        EXPECT_EQ(dialog.panelNames(), Names(3, "Unsharp Mask"));
        EXPECT_EQ(dialog.height(), height);
        EXPECT_EQ(dialog.caption(), "Custom");
        // Enabled again once the box is closed, so the user can go on editing the Stack.
        EXPECT_TRUE(ui::isInputEnabled(dialog.stackWindow()));
        // OK keeps the result; a dialog left open by the driver is cancelled instead.
        EXPECT_TRUE(auto_::click(dialog.control(ui::kIdOk)));
    });
    EXPECT_FALSE(stackWindowUsable);
    EXPECT_EQ(host.readDataFile(), std::string("4242:0:1:3:Custom:") + kUnsharp + kUnsharp + kUnsharp);
}

TEST_F(DialogTest, SwitchingModesBackAndForthKeepsTheDialogsHeight) {
    writeStack(std::string(kGaussian) + kUnsharp + kSpreadWhite);
    runDialog([&](OpenDialog& dialog) {
        const int32_t height = dialog.height();
        // Taken before the first switch, as the reference for both the reduced height and the
        // restored positions.
        const std::vector<ui::Rect> panels = dialog.panels();
        switchMode(dialog);
        EXPECT_EQ(dialog.panelNames(), Names{"Gaussian Blur"});
        EXPECT_EQ(dialog.menuText(kMenuDisplayMode), "Show All Effects");
        EXPECT_TRUE(dialog.state(kSelectedEffectCombo).visible);
        // Nothing was selected beforehand, so the mode starts with the first effect, and the list
        // in the stack window is moved to the same entry.
        EXPECT_EQ(dialog.state(kSelectedEffectCombo).selection, 0);
        EXPECT_EQ(dialog.state(kCurrentStackList).selection, 0);
        EXPECT_TRUE(auto_::pickComboItem(dialog.control(kSelectedEffectCombo), 1));
        EXPECT_EQ(dialog.panelNames(), Names{"Unsharp Mask"});
        // Exactly the two hidden panels are missing from the height, so showing the combo must not
        // add any.
        EXPECT_EQ(dialog.height(), height - panels[0].height() - panels[2].height());

        switchMode(dialog);
        EXPECT_EQ(dialog.height(), height);
        EXPECT_EQ(dialog.panelNames(), dialog.currentStack());
        // Equal total height alone would not reveal panels that came back in a different order or
        // with gaps.
        for (size_t i = 0; i < panels.size(); ++i) EXPECT_EQ(dialog.panels()[i].top, panels[i].top) << i;
        EXPECT_FALSE(dialog.state(kSelectedEffectCombo).visible);
        EXPECT_FALSE(dialog.state(kSelectedEffectLabel).visible);
        EXPECT_EQ(dialog.menuText(kMenuDisplayMode), "Show Selected Effect Only");
    });
}

TEST_F(DialogTest, RemovingTheShownEffectInSelectedOnlyModeShowsItsNeighbour) {
    writeStack(std::string(kGaussian) + kUnsharp + kSpreadWhite);
    runDialog([&](OpenDialog& dialog) {
        switchMode(dialog);
        ui::WindowHandle combo = dialog.control(kSelectedEffectCombo);
        EXPECT_TRUE(auto_::pickComboItem(combo, 2));
        EXPECT_TRUE(removeItem(dialog, 2));  // the last, shown: the one before it shows
        EXPECT_EQ(dialog.panelNames(), Names{"Unsharp Mask"});
        EXPECT_EQ(dialog.state(kSelectedEffectCombo).items, (Names{"Gaussian Blur", "Unsharp Mask"}));
        // Index 2 no longer exists, so the selection steps back to 1, the new last entry.
        EXPECT_EQ(dialog.state(kSelectedEffectCombo).selection, 1);

        EXPECT_TRUE(removeItem(dialog, 0));  // not the shown one: it stays shown
        EXPECT_EQ(dialog.panelNames(), Names{"Unsharp Mask"});
        // The same effect is still shown, but removing an entry before it moves its index from 1
        // to 0.
        EXPECT_EQ(dialog.state(kSelectedEffectCombo).selection, 0);
        EXPECT_TRUE(dialog.add("Spread White"));
        EXPECT_TRUE(removeItem(dialog, 0));  // the first, shown: the next one shows
        EXPECT_EQ(dialog.panelNames(), Names{"Spread White"});
        EXPECT_EQ(dialog.currentStack(), Names{"Spread White"});
        // The list in the stack window loses its selection after a removal, although the combo
        // still has a shown effect.
        EXPECT_EQ(dialog.state(kCurrentStackList).selection, ui::kNoItem);

        EXPECT_TRUE(removeItem(dialog, 0));
        EXPECT_TRUE(dialog.panels().empty());
        // With no effects left the combo holds a placeholder text in place of an effect name, and
        // the next add has to replace it.
        EXPECT_EQ(dialog.state(kSelectedEffectCombo).items, Names{"---Empty Stack---"});
        EXPECT_EQ(dialog.height(), 323);
        // The first effect of an empty Stack shows its panel at once.
        EXPECT_TRUE(dialog.add("Gaussian Blur"));
        EXPECT_EQ(dialog.panelNames(), Names{"Gaussian Blur"});
        EXPECT_EQ(dialog.state(kSelectedEffectCombo).selection, 0);
    });
}

TEST_F(DialogTest, InsertingBeforeTheShownEffectKeepsItShown) {
    writeStack(std::string(kGaussian) + kUnsharp + kSpreadWhite + "Spread Black,0;");
    runDialog([&](OpenDialog& dialog) {
        switchMode(dialog);
        EXPECT_TRUE(auto_::pickComboItem(dialog.control(kSelectedEffectCombo), 3));
        // The list selection marks only the place to insert. Spread Black, picked in the combo,
        // stays the shown effect.
        EXPECT_TRUE(auto_::selectListItem(dialog.stackControl(kCurrentStackList), 2));
        EXPECT_TRUE(dialog.add("Lowlights Black", kInsertButton));
        EXPECT_EQ(dialog.currentStack(),
                  (Names{"Gaussian Blur", "Unsharp Mask", "Lowlights Black", "Spread White", "Spread Black"}));
        EXPECT_EQ(dialog.panelNames(), Names{"Spread Black"});
        // The new entry went in at index 2, ahead of the shown one, so the shown index moves from
        // 3 to 4.
        EXPECT_EQ(dialog.state(kSelectedEffectCombo).selection, 4);
        // Both lists are cleared after the insert, so another press of the button has nothing
        // chosen to act on.
        EXPECT_EQ(dialog.state(kCurrentStackList).selection, ui::kNoItem);
        EXPECT_EQ(dialog.state(kAvailableEffectsList).selection, ui::kNoItem);

        // In all mode the new panel goes in between and the later ones move down.
        switchMode(dialog);
        EXPECT_TRUE(auto_::selectListItem(dialog.stackControl(kCurrentStackList), 0));
        // An effect may occur twice in the Stack; Spread Black is now both the first and the last
        // entry.
        EXPECT_TRUE(dialog.add("Spread Black", kInsertButton));
        // panelNames sorts by screen position, so this compares the layout with the Stack,
        // whatever order the panels were created in.
        EXPECT_EQ(dialog.panelNames(), dialog.currentStack());
        EXPECT_EQ(dialog.panelNames().front(), "Spread Black");
    });
}

// The panel procedure hands the panel's messages to its effect, whose
// change restarts the main dialog's refresh timer.
TEST_F(DialogTest, APanelsControlsReachItsEffectAndRestartThePreview) {
    // Gaussian Blur comes second, so a message that went to the first panel's effect would show up
    // in the saved text.
    writeStack(std::string(kUnsharp) + kGaussian);
    runDialog([&](OpenDialog& dialog) {
        // Lets the refresh timer started by opening the dialog fire at 400, so a timer found later
        // must come from the trackbar.
        dialog.refresh();
        // Moves the clock off the moment of the last refresh, so that the due time shows when the
        // timer was restarted.
        auto_::advanceClock(50);
        ui::WindowHandle gaussian = nullptr;
        for (ui::WindowHandle child : ui::childWindows(dialog.main))
            if (ui::windowKind(child) == ui::WindowKind::dialog &&
                ui::getWindowText(ui::childWindows(child).front()) == "Gaussian Blur")
                gaussian = child;
        // A failed assertion leaves only this callback; the dialog is then cancelled and the run
        // ends.
        ASSERT_NE(gaussian, nullptr);
        ui::WindowHandle trackbar = nullptr;
        for (ui::WindowHandle child : ui::childWindows(gaussian))
            if (ui::windowKind(child) == ui::WindowKind::trackbar) trackbar = child;
        EXPECT_TRUE(auto_::moveTrackbar(trackbar, 20));
        const auto timers = auto_::pendingTimers();
        // One timer, not two: a change replaces the waiting refresh instead of queueing another.
        ASSERT_EQ(timers.size(), 1u);
        EXPECT_EQ(timers[0].window, dialog.main);
        // The clock stands at 450 when the trackbar moves, and the delay of 400 counts from there,
        // giving 850.
        EXPECT_EQ(timers[0].due, 400 + 50 + 400);
        EXPECT_TRUE(auto_::click(dialog.control(ui::kIdOk)));
    });
    // The new position reaches the file as the effect's parameter, and the Stack keeps its name
    // "Mine" after a parameter change.
    EXPECT_EQ(host.readDataFile(), std::string("4242:0:1:2:Mine:") + kUnsharp + "Gaussian Blur,20;");
}

TEST_F(DialogTest, AddAndInsertWithNothingChosenChangeNothing) {
    writeStack(kGaussian);
    runDialog([&](OpenDialog& dialog) {
        // Separates the two outcomes: the timer from opening is due at 400, while one restarted by
        // a button now would be due at 500.
        auto_::advanceClock(100);
        for (int32_t button : {kAddButton, kInsertButton, kRemoveButton}) EXPECT_TRUE(auto_::click(dialog.stackControl(button)));
        EXPECT_EQ(dialog.currentStack(), Names{"Gaussian Blur"});
        // The name would be the first sign of an edit, since adding an effect leaves "Custom" in
        // the caption.
        EXPECT_EQ(dialog.caption(), "Mine");
        EXPECT_EQ(auto_::pendingTimers().at(0).due, 400);
    });
}

}  // namespace
}  // namespace kivo::testing
