// Undo and redo of the Stack in the main dialog: every kind of edit, back
// to the Stack the dialog opened with and forward again.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Messages.h"
#include "resources/ResourceIds.h"
#include "stack/EffectStack.h"

namespace kivo::testing {
namespace {

namespace auto_ = ui::automation;
using namespace filter;
using Names = std::vector<std::string>;

// The radius controls of a Gaussian Blur or Spread White panel, the
// contrast of an Unsharp Mask panel.
constexpr int32_t kRadiusTrackbar = 1063, kRadiusEdit = 1053, kRadiusUpDown = 1055;

// The Stack text as the data file would keep it.
std::string stackText(FakeHost& host) {
    std::string text;
    for (Effect* effect : host.globals().stack->effects) {
        effect->clearSettings();
        effect->saveSettings();
        text += effect->entryText();
    }
    return text;
}

bool undo(OpenDialog& dialog) { return auto_::keyDown(dialog.main, 'Z', ui::kModifierControl); }
bool redo(OpenDialog& dialog) { return auto_::keyDown(dialog.main, 'Z', ui::kModifierControl | ui::kModifierShift); }

TEST_F(DialogTest, UndoAndRedoGiveBackTheStackTextOfEveryEarlierState) {
    writeStack(kGaussian);
    const std::filesystem::path file = host.folder() / "Data" / "two.stk";
    std::ofstream(file) << "2:" << kUnsharp << kSpreadWhite;
    runDialog([&](OpenDialog& dialog) {
        struct State {
            std::string text, caption;
        };
        std::vector<State> states;
        const auto settled = [&] {
            dialog.refresh();
            states.push_back({stackText(host), dialog.caption()});
        };
        const auto panelControl = [&](int panel, int32_t id) { return auto_::findPanelControl(dialog.main, panel, id); };
        ui::WindowHandle current = dialog.stackControl(kCurrentStackList);
        settled();

        ASSERT_TRUE(dialog.add("Unsharp Mask"));
        settled();
        ASSERT_TRUE(auto_::selectListItem(current, 0));
        ASSERT_TRUE(dialog.add("Spread White", kInsertButton));
        settled();
        // A slider dragged over many positions without a pause is one step.
        for (int32_t position = 1; position <= 30; ++position)
            ASSERT_TRUE(auto_::moveTrackbar(panelControl(1, kRadiusTrackbar), position));
        settled();
        ASSERT_TRUE(auto_::typeText(panelControl(2, kRadiusEdit), "7"));
        settled();
        ASSERT_TRUE(auto_::spinUpDown(panelControl(0, kRadiusUpDown), true));
        settled();
        ASSERT_TRUE(auto_::dragListItem(current, 0, 3));
        settled();
        ASSERT_TRUE(auto_::doubleClickListItem(current, 1));
        settled();
        ASSERT_TRUE(auto_::click(dialog.stackControl(kClearStackButton)));
        settled();
        auto_::answerNextFileDialog(file.string());
        ASSERT_TRUE(auto_::click(dialog.stackControl(kLoadStackButton)));
        settled();
        ASSERT_EQ(states.size(), 10u);
        for (size_t i = 1; i < states.size(); ++i) EXPECT_NE(states[i].text, states[i - 1].text) << i;
        EXPECT_EQ(states.front().text, kGaussian);
        EXPECT_EQ(states.front().caption, "Mine");
        EXPECT_EQ(states.back().caption, "two");

        const auto expectState = [&](size_t i, const char* how) {
            EXPECT_EQ(stackText(host), states[i].text) << how << " to state " << i;
            EXPECT_EQ(dialog.caption(), states[i].caption) << how << " to state " << i;
            EXPECT_EQ(dialog.panelNames(), dialog.currentStack()) << how << " to state " << i;
        };
        for (size_t i = states.size() - 1; i-- > 0;) {
            EXPECT_TRUE(undo(dialog));
            expectState(i, "undo");
        }
        EXPECT_TRUE(undo(dialog));  // at the opening Stack: nothing further
        expectState(0, "undo");
        // The panels show the values of the state: the Gaussian radius of 0.
        EXPECT_EQ(ui::getWindowText(panelControl(0, kRadiusEdit)), "0");
        for (size_t i = 1; i < states.size(); ++i) {
            EXPECT_TRUE(i % 2 ? redo(dialog) : auto_::chooseMenuItem(dialog.main, kMenuRedo));
            expectState(i, "redo");
        }
        EXPECT_TRUE(redo(dialog));
        expectState(states.size() - 1, "redo");

        // An edit after undoing drops what redo would have given.
        EXPECT_TRUE(auto_::chooseMenuItem(dialog.main, kMenuUndo));
        expectState(states.size() - 2, "undo");
        ASSERT_TRUE(dialog.add("Gaussian Blur"));
        const std::string edited = stackText(host);
        EXPECT_TRUE(redo(dialog));
        EXPECT_EQ(stackText(host), edited);
        EXPECT_TRUE(undo(dialog));
        expectState(states.size() - 2, "undo");
        // Ctrl+Z in the stack window undoes too; the preview follows.
        EXPECT_TRUE(auto_::keyDown(dialog.stackWindow(), 'Z', ui::kModifierControl));
        expectState(states.size() - 3, "undo from the stack window");
        EXPECT_FALSE(auto_::pendingTimers().empty());
    });
}

// A setting changed and not yet settled is a step of its own: undo goes
// back to before it at once.
TEST_F(DialogTest, UndoRightAfterAPanelChangeTakesItBack) {
    writeStack("Gaussian Blur,8;");
    runDialog([&](OpenDialog& dialog) {
        dialog.refresh();
        ui::WindowHandle edit = auto_::findPanelControl(dialog.main, 0, kRadiusEdit);
        ASSERT_TRUE(auto_::typeText(edit, "40"));
        EXPECT_EQ(stackText(host), "Gaussian Blur,40;");
        EXPECT_TRUE(undo(dialog));
        EXPECT_EQ(stackText(host), "Gaussian Blur,8;");
        EXPECT_EQ(ui::getWindowText(auto_::findPanelControl(dialog.main, 0, kRadiusEdit)), "8");
        EXPECT_TRUE(redo(dialog));
        EXPECT_EQ(stackText(host), "Gaussian Blur,40;");
    });
}

}  // namespace
}  // namespace kivo::testing
