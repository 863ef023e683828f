// Every effect's panel, created from its module's template the way the
// filter creates it and driven through the automation interface. The
// parameters are read back through the settings text, so that one table of
// cases covers the panels of every module.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "PanelHost.h"
#include "SimplifierThree.h"
#include "kivo/framework/Module.h"
#include "kivo/framework/ParameterControls.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Messages.h"
#include "kivo/ui/Timer.h"

namespace kivo::testing {
namespace {

using namespace ui::automation;

// A filter area of 200 × 50: the largest area of the area bindings is 10000.
constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 50;
// The width is widened first, so the product is computed in 64 bits and compares directly with the
// int64_t values read from the settings.
constexpr int64_t kMaxArea = int64_t{kWidth} * kHeight;

// One host serves the whole suite, so the modules are loaded once, while the effect and its panel
// are replaced from test to test. Typically a test calls open, acts on a control by id, then reads
// the parameter through value, the display through text and thumb, and the answers and refresh
// count through the host.
class EffectPanels : public ::testing::Test {
public:
    static void SetUpTestSuite() { host = new PanelHost(KIVO_MODULE_DIR); }
    static void TearDownTestSuite() {
        // Windows and timers go before the host, because the main dialog's procedure counts
        // refreshes through the host's address.
        resetAll();
        delete host;
    }
    void TearDown() override {
        // The panel was created with the effect's address, so the windows are cleared before the
        // effect is released.
        resetAll();
        effect.reset();
    }

    // Opens the panel of a new effect, with settings loaded when given, lets
    // the opening's refresh pass and clears the counts.
    void open(const std::string& name, const char* settings = nullptr) {
        // Clears the previous panel while its effect still exists; the assignment below then
        // replaces that effect. A failed ASSERT in here leaves only this helper, so the calling
        // test still runs on.
        resetAll();
        effect = host->create(name, kWidth, kHeight);
        ASSERT_TRUE(effect) << name;
        // Loaded before the panel exists, so that the controls are filled from these values when
        // it opens.
        if (settings) loadSettings(*effect, settings);
        host->openMainDialog();
        panel = host->openPanel(*effect);
        ASSERT_NE(panel, nullptr) << name << ": no template " << effect->dialogId();
        advanceClock(kRefreshDelay);
        host->refreshes = 0;
        // With the opening's answers gone, answers().back() belongs to whatever action the test
        // performs next.
        host->answers().clear();
    }
    // A missing id is recorded as a failure without stopping the test, and the null handle goes on
    // to the caller.
    ui::WindowHandle control(int32_t id) const {
        ui::WindowHandle found = ui::getDialogItem(panel, id);
        EXPECT_NE(found, nullptr) << "control " << id;
        return found;
    }
    std::string text(int32_t id) const { return ui::getWindowText(control(id)); }
    int32_t thumb(int32_t id) const { return ui::trackbarPosition(control(id)); }
    // Reads the settings text anew on each call, so it sees what would be saved and not what a
    // control shows. A field past the end gives -1, which no expected value in these tests equals.
    int64_t value(size_t field) const {
        std::vector<int64_t> values = savedValues(*effect);
        return field < values.size() ? values[field] : -1;
    }
    // A click on a hidden radio button, as the panel's own code could send it.
    void clickHidden(int32_t id) {
        // The notification goes straight to the panel, with the id and the click code packed into
        // wParam and the control's handle in lParam, so the radio need not be visible.
        ui::sendMessage(panel, ui::kMessageCommand, ui::makeWParam(static_cast<uint16_t>(id), ui::kButtonClicked),
                        reinterpret_cast<ui::LParam>(control(id)));
    }

    // Static because the suite's set-up runs before any test object exists.
    static PanelHost* host;
    EffectHandle effect;
    ui::WindowHandle panel = nullptr;
};
PanelHost* EffectPanels::host = nullptr;

// Fields of the settings text of the simplifiers' shared parameter set.
enum SieveField : size_t { kModeField, kKindField, kSmallKindField, kAreaField, kSmallAreaField };

// Each row checks the shown texts, the size and the parent, and then the timing: no refresh one
// step before kRefreshDelay, the expected number exactly at it, and no more after ten further
// delays, which shows that the timer does not repeat.
TEST_F(EffectPanels, OpeningAPanelShowsItsParametersAndSchedulesExactlyOneRefresh) {
    struct Case {
        const char* effect;
        // Null keeps the parameters a new effect starts with and skips the comparison of the saved
        // text at the end of the loop.
        const char* settings;
        // In dialog units, converted to pixels for the comparison; the width is 181 units in every
        // row.
        int16_t heightUnits;
        std::vector<std::pair<int32_t, const char*>> texts;
        int refreshes;
    };
    // Modes and kinds are saved as character codes: "98,109,109,500,40;" is mode 'b', both kinds
    // 'm', a large area of 500 and a small one of 40.
    const Case cases[] = {
        {"Simplifier One", "108,109,99,500,7;", 40, {{1025, "500"}, {1031, "Remove"}, {1030, ""}}, 1},
        {"Simplifier Two", nullptr, 67, {{1025, "0"}, {1006, "0"}, {1031, "Remove Large"}, {1030, "Add-back Small"}}, 1},
        {"Simplifier HSV", "98,109,109,500,40;", 67, {{1025, "500"}, {1006, "40"}, {1030, "Add-back Small"}}, 1},
        {"Radial Simplifier", "115,109,109,500,40;", 40, {{1031, "RemoveSmall"}, {1030, "AddSmall"}}, 1},
        // Without parameters a panel writes no edit and asks for no refresh.
        {"Radial Screen", nullptr, 15, {{1000, "Radial Screen"}}, 0},
        {"Radial Blur", nullptr, 15, {{1000, "Radial Blur"}}, 0},
        {"Simplifier Three", "108,6,100,1000,10000;", 94,
         {{1025, "100"}, {1015, "1000"}, {1006, "10000"}, {1031, "Inner"}, {1020, "Regions"}}, 1},
        {"Highlights White", nullptr, 67, {{1025, "1000"}, {1006, "0"}, {1031, "Large detail cut-off"}}, 1},
        {"Lowlights Black", "98,99,109,500,40;", 67, {{1025, "500"}, {1006, "40"}, {1000, "Lock Sliders"}}, 1},
        {"Highlights Colour", "98,109,109,1000,0,30,7;", 94, {{1024, "30"}, {1026, "7"}, {1027, "Lock Sliders"}}, 1},
        {"Gaussian Blur", "40;", 29, {{1053, "40"}}, 1},
        {"Directional Blur", "13,0;", 65,
         {{1053, "13"}, {1054, "0"}, {1057, "                       Horizontal                    "},
          {1058, "                         Vertical                     "}}, 1},
        {"Spread White", nullptr, 29, {{1053, "0"}}, 1},
        {"Spread Black", "100;", 29, {{1053, "100"}}, 1},
        {"Unsharp Mask", "7,5,30;", 89, {{1053, "7"}, {1054, "5"}, {1061, "30"}, {1057, " Contrast "}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        effect = host->create(c.effect, kWidth, kHeight);
        if (c.settings) loadSettings(*effect, c.settings);
        host->openMainDialog();
        panel = host->openPanel(*effect);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(effect->panel, panel);
        EXPECT_EQ(ui::getParent(panel), host->mainDialog());
        EXPECT_EQ(ui::getWindowRect(panel).width(), ui::dialogUnitsToPixelsX(181));
        EXPECT_EQ(ui::getWindowRect(panel).height(), ui::dialogUnitsToPixelsY(c.heightUnits));
        for (const auto& [id, shown] : c.texts) EXPECT_EQ(text(id), shown) << id;
        advanceClock(kRefreshDelay - 1);
        EXPECT_EQ(host->refreshes, 0);
        advanceClock(1);
        EXPECT_EQ(host->refreshes, c.refreshes);
        advanceClock(10 * kRefreshDelay);
        EXPECT_EQ(host->refreshes, c.refreshes);
        // The tone panels' rows keep the large area at or above the small one. With the areas the
        // other way round, opening would raise the large area and the saved text would differ.
        if (c.settings) {
            EXPECT_EQ(savedSettings(*effect), c.settings);  // opening changes no parameter
        }
    }
}

// Each row opens a fresh panel, changes one edit and checks the stored parameter, the edit's text,
// the thumb of the paired trackbar and the answer to the last message.
TEST_F(EffectPanels, EditsStoreTheirNumberClampedToTheBoundsAndRewriteAClampedOne) {
    struct Case {
        const char* effect;
        const char* settings;
        int32_t edit;
        const char* typed;
        // Index into the saved values. Simplifier Three has its own parameter order, so its rows
        // use plain numbers: fields 2, 3 and 4 belong to the edits 1025, 1015 and 1006.
        size_t field;
        int64_t stored;
        const char* shown;
        int32_t trackbar;
        int32_t thumb;
    };
    // Mode 's', both kinds 'm', areas 500 and 40. The simplifiers do not hold one area to the
    // other: 123456 typed as Simplifier Two's small area becomes 10000, although the large area is
    // 500.
    const char* sieveSettings = "115,109,109,500,40;";
    // Area thumbs end at 35 on the simplifiers and at 100 on the tone panels, so the same 10000
    // expects different positions. Lowlights Black starts with a large area of 1000, so 5000 typed
    // as the small area comes back as 1000. On Highlights Colour 7 is raised to the small area,
    // 40. On a linear trackbar with steps of 4, 37 puts the thumb at 36 and 99 puts it at 96.
    const Case cases[] = {
        // Typing above the bound: the bound, written back.
        {"Simplifier One", sieveSettings, 1025, "20000", kAreaField, kMaxArea, "10000", 1019, 35},
        {"Simplifier Two", sieveSettings, 1006, "123456", kSmallAreaField, kMaxArea, "10000", 1018, 35},
        {"Radial Simplifier", sieveSettings, 1025, "99999", kAreaField, kMaxArea, "10000", 1019, 35},
        {"Simplifier Three", "108,4,1,10,100;", 1015, "20000", 3, kMaxArea, "10000", 1011, 35},
        {"Highlights White", nullptr, 1025, "20000", kAreaField, kMaxArea, "10000", 1019, 100},
        // The small area is held at the large one, and the large one at the small one.
        {"Lowlights Black", nullptr, 1006, "5000", kSmallAreaField, 1000, "1000", 1018, 74},
        {"Highlights Colour", "98,109,109,1000,40,1,10;", 1025, "7", kAreaField, 40, "40", 1019, 40},
        {"Gaussian Blur", "4;", 1053, "150", 0, 100, "100", 1063, 100},
        {"Directional Blur", "0,0;", 1054, "555", 1, 100, "100", 1052, 100},
        {"Unsharp Mask", "1,0,1;", 1061, "250", 2, 100, "100", 1060, 100},
        // Below the bound: the bound.
        {"Unsharp Mask", "5,0,1;", 1053, "0", 0, 1, "1", 1063, 1},
        // Within the bounds: as typed. A linear thumb stands at the value
        // rounded down to a multiple of 4, an area thumb on the logarithmic scale,
        // Unsharp Mask's thumbs at the value itself.
        {"Simplifier HSV", sieveSettings, 1025, "777", kAreaField, 777, "777", 1019, 26},
        {"Gaussian Blur", "0;", 1053, "13", 0, 13, "13", 1063, 12},
        {"Directional Blur", "0,0;", 1054, "13", 1, 13, "13", 1052, 12},
        {"Spread White", "0;", 1053, "37", 0, 37, "37", 1063, 36},
        {"Spread Black", "0;", 1053, "99", 0, 99, "99", 1063, 96},
        {"Unsharp Mask", "1,0,1;", 1054, "7", 1, 7, "7", 1052, 7},
        // A cleared edit stores 0 and stays empty, even below the lower bound.
        {"Simplifier One", sieveSettings, 1025, "", kAreaField, 0, "", 1019, 0},
        {"Simplifier Two", sieveSettings, 1006, "", kSmallAreaField, 0, "", 1018, 0},
        {"Simplifier Three", "108,4,1,10,100;", 1006, "", 4, 0, "", 1018, 0},
        {"Highlights Colour", "98,109,109,1000,40,1,10;", 1006, "", kSmallAreaField, 0, "", 1018, 0},
        {"Directional Blur", "30,30;", 1053, "", 0, 0, "", 1063, 0},
        {"Unsharp Mask", "5,4,20;", 1053, "", 0, 0, "", 1063, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.effect) + " " + std::to_string(c.edit) + " '" + c.typed + "'");
        open(c.effect, c.settings);
        // Rows with nothing to type empty the edit instead.
        EXPECT_TRUE(*c.typed ? typeText(control(c.edit), c.typed) : clearText(control(c.edit)));
        EXPECT_EQ(value(c.field), c.stored);
        EXPECT_EQ(text(c.edit), c.shown);
        EXPECT_EQ(thumb(c.trackbar), c.thumb);
        // An edit's notification is answered with 0, whereas the next test expects 1 for trackbar
        // and up-down messages.
        EXPECT_EQ(host->answers().back(), 0);
    }
}

// Moves and arrow clicks, many of them at the ends of the range, must leave the stored number and
// the paired edit in agreement.
TEST_F(EffectPanels, TrackbarsAndUpDownsKeepTheirValuesWithinTheBounds) {
    struct Case {
        const char* effect;
        const char* settings;
        // Takes the fixture as an argument and runs after open, because the table is built before
        // any of its panels exists.
        std::function<bool(EffectPanels&)> act;
        size_t field;
        int64_t stored;
        int32_t edit;
        const char* shown;
    };
    // The numbers are captured by value, since the parameters are gone once this outer lambda
    // returns. The control is looked up only when the action runs, in the panel open at that time.
    auto move = [](int32_t id, int32_t position) {
        return [=](EffectPanels& t) { return moveTrackbar(t.control(id), position); };
    };
    auto spin = [](int32_t id, bool up) { return [=](EffectPanels& t) { return spinUpDown(t.control(id), up); }; };
    // A tone panel's area trackbar follows 10000 ^ (position / 100), so position 50 gives 100.
    // Position 0 would give 1 by that formula but must store 0. Trackbar 1021 has a lower bound of
    // 1, so moving it to 0 stores 1. An up arrow at 100 or 10000 and a down arrow at 0 leave the
    // number as it is.
    const Case cases[] = {
        // An area trackbar at 0 stands for 0.
        {"Simplifier One", "108,109,109,500,0;", move(1019, 0), kAreaField, 0, 1025, "0"},
        {"Simplifier Two", "115,109,109,500,40;", move(1018, 0), kSmallAreaField, 0, 1006, "0"},
        // The up arrow at the largest area stays there; the down arrow steps by one.
        {"Simplifier HSV", "115,109,109,10000,0;", spin(1010, true), kAreaField, kMaxArea, 1025, "10000"},
        {"Radial Simplifier", "108,109,109,10000,0;", spin(1010, false), kAreaField, kMaxArea - 1, 1025, "9999"},
        {"Simplifier Two", "115,109,109,500,0;", spin(1005, true), kSmallAreaField, 1, 1006, "1"},
        {"Simplifier Three", "108,4,1,10,100;", move(1011, 0), 3, 0, 1015, "0"},
        {"Simplifier Three", "108,4,1,10,10000;", spin(1005, true), 4, kMaxArea, 1006, "10000"},
        {"Highlights White", "98,111,109,1000,0;", move(1019, 0), kAreaField, 0, 1025, "0"},
        {"Lowlights Black", "98,99,109,10000,0;", spin(1010, true), kAreaField, kMaxArea, 1025, "10000"},
        {"Lowlights Black", "98,99,109,1000,0;", move(1018, 50), kSmallAreaField, 100, 1006, "100"},
        {"Highlights Colour", "98,109,109,1000,0,1,10;", move(1020, 55), 5, 55, 1024, "55"},
        {"Highlights Colour", "98,109,109,1000,0,1,10;", move(1021, 0), 6, 1, 1026, "1"},
        {"Gaussian Blur", "100;", spin(1055, true), 0, 100, 1053, "100"},
        {"Spread Black", "0;", spin(1055, false), 0, 0, 1053, "0"},
        {"Unsharp Mask", "10,10,100;", spin(1062, true), 2, 100, 1061, "100"},
        {"Unsharp Mask", "10,10,100;", spin(1055, false), 0, 9, 1053, "9"},
        // A linear trackbar stands for its position.
        {"Directional Blur", "0,0;", move(1052, 50), 1, 50, 1054, "50"},
        {"Unsharp Mask", "1,0,1;", move(1060, 63), 2, 63, 1061, "63"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.effect) + " " + c.settings);
        open(c.effect, c.settings);
        EXPECT_TRUE(c.act(*this));
        EXPECT_EQ(value(c.field), c.stored);
        EXPECT_EQ(text(c.edit), c.shown);
        EXPECT_EQ(host->answers().back(), 1);  // the trackbar's or up-down's own message, answered last
    }
}

// The item's meaning depends on the panel: item 1 is 'o' on Simplifier HSV and Highlights White
// but 'c' on Lowlights Black. After the table, the test checks the way back, from a stored letter
// to the selected item.
TEST_F(EffectPanels, KindCombosStoreAndShowTheirLetters) {
    struct Case {
        const char* effect;
        int32_t combo;
        int32_t item;
        size_t field;
        // Compared as a number. For Simplifier Three it holds the plain sensitivity, 6 minus the
        // item, so item 4 stores 2.
        char letter;
    };
    const Case cases[] = {
        {"Simplifier One", 1029, 2, kKindField, 'c'},  // "Dark"
        {"Simplifier Two", 1028, 2, kSmallKindField, 'c'},
        {"Simplifier HSV", 1029, 1, kKindField, 'o'},
        {"Radial Simplifier", 1029, 0, kKindField, 'm'},
        {"Lowlights Black", 1029, 1, kKindField, 'c'},  // "Black"
        {"Highlights White", 1029, 1, kKindField, 'o'},  // "White"
        {"Highlights Colour", 1029, 0, kKindField, 'm'},  // "Mid-tones"
        {"Simplifier Three", 1029, 4, 1, 2},  // "Low": the coarsest segmentation
        {"Simplifier Three", 1029, 0, 1, 6},  // "High"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.effect) + " " + std::to_string(c.combo));
        // One settings text serves both layouts: 115, 99 and 111 are 's', 'c' and 'o' for most
        // panels, while Simplifier Three takes 99 as a sensitivity that matches no item until the
        // pick.
        open(c.effect, "115,99,111,0,0;");
        EXPECT_TRUE(pickComboItem(control(c.combo), c.item));
        EXPECT_EQ(value(c.field), c.letter);
        EXPECT_EQ(host->answers().back(), 0);
    }
    // Shown when the panel opens: 'c' is item 2, 'o' item 1, a letter that is no kind no item.
    open("Simplifier Two", "115,99,111,0,0;");
    EXPECT_EQ(ui::comboSelection(control(1029)), 2);
    EXPECT_EQ(ui::comboSelection(control(1028)), 1);
    open("Simplifier Two", "115,120,109,0,0;");
    // The stored 120 is 'x'. The combo still holds its items, as the text of item 2 shows.
    EXPECT_EQ(ui::comboSelection(control(1029)), ui::kNoItem);
    EXPECT_EQ(ui::comboItemText(control(1029), 2), "Dark");
    // A tone panel shows its letters through its own table: Highlights White has no item for 'c'.
    open("Lowlights Black");
    EXPECT_EQ(ui::comboSelection(control(1029)), 1);
    EXPECT_EQ(ui::comboItemText(control(1029), 1), "Black");
    open("Highlights White", "98,99,109,1000,0;");
    EXPECT_EQ(ui::comboSelection(control(1029)), ui::kNoItem);
    // Having no item to show does not alter the parameter, so saving still writes 'c'.
    EXPECT_EQ(value(kKindField), 'c');
    // Simplifier Three's sensitivities 6 … 2 are its items 0 … 4; others select none.
    open("Simplifier Three", "108,3,1,10,100;");
    // The item is 6 minus the sensitivity: 3 gives item 3, while the 7 loaded next would give -1,
    // so nothing is selected.
    EXPECT_EQ(ui::comboSelection(control(1029)), 3);
    EXPECT_EQ(ui::comboItemText(control(1029), 3), "Med Low");
    open("Simplifier Three", "108,7,1,10,100;");
    EXPECT_EQ(ui::comboSelection(control(1029)), ui::kNoItem);
}

TEST_F(EffectPanels, SimplifierThreesRegionsCheckBoxStoresItsStateAndIsNotSetFromIt) {
    // Made directly and not through the host, so that the object is the SimplifierThree compiled
    // into this test and the cast below can reach showRegions. openPanel still finds the template,
    // because it looks the module up by the effect's name.
    effect.reset(createEffect<banded::SimplifierThree>(kWidth, kHeight, 0));
    auto& three = static_cast<banded::SimplifierThree&>(*effect);
    host->openMainDialog();
    panel = host->openPanel(three);
    EXPECT_EQ(ui::isDialogButtonChecked(panel, 1020), ui::kUnchecked);
    // The first click checks the box and the second clears it. The opening's refresh is still
    // pending in the first round, so a count of 1 also shows that the click's request took its
    // place and did not add another.
    for (int32_t expected : {1, 0}) {
        host->refreshes = 0;
        EXPECT_TRUE(click(control(1020)));
        EXPECT_EQ(three.showRegions, expected);
        EXPECT_EQ(host->answers().back(), 0);
        advanceClock(kRefreshDelay);
        EXPECT_EQ(host->refreshes, 1);
    }
    // Reopened, the box does not show the stored state.
    three.showRegions = 1;
    // Only the panel goes. The main dialog stays as the parent and the effect keeps its state, so
    // the new panel meets showRegions already at 1.
    ui::destroyWindow(panel);
    panel = host->openPanel(*effect);
    EXPECT_EQ(ui::isDialogButtonChecked(panel, 1020), ui::kUnchecked);
    EXPECT_EQ(three.showRegions, 1);
}

// Mode 'l' must disable the small area's controls and change both captions, while 'b' and 's' must
// enable them and bring back the panel's own captions.
TEST_F(EffectPanels, TheHiddenModeRadiosSwitchTheSmallAreaAndTheCaptions) {
    struct Panel {
        const char* effect;
        const char* mainTwoPass;
        const char* smallTwoPass;
    };
    const Panel panels[] = {
        {"Simplifier One", "RemoveSmall", "AddSmall"},
        {"Simplifier Two", "Remove Large", "Add-back Small"},
        {"Simplifier HSV", "Remove Large", "Add-back Small"},
        {"Radial Simplifier", "RemoveSmall", "AddSmall"},
    };
    struct Mode {
        int32_t radio;
        char letter;
    };
    // 'l' stands between the two other modes, so the run covers switching the small area off and
    // switching it on again.
    const Mode modes[] = {{1013, 'b'}, {1012, 'l'}, {1014, 's'}};
    for (const Panel& p : panels) {
        open(p.effect);
        for (const Mode& m : modes) {
            SCOPED_TRACE(std::string(p.effect) + " " + m.letter);
            // open cleared the count once, but each mode must bring exactly one refresh of its
            // own.
            host->refreshes = 0;
            clickHidden(m.radio);
            const bool twoPass = m.letter != 'l';
            EXPECT_EQ(value(kModeField), m.letter);
            EXPECT_EQ(ui::isDialogButtonChecked(panel, m.radio), ui::kChecked);
            EXPECT_EQ(text(1031), twoPass ? p.mainTwoPass : "Remove");
            EXPECT_EQ(text(1030), twoPass ? p.smallTwoPass : "");
            // The small area's trackbar, edit, up-down and combo follow the mode as one group,
            // together with 1030 and 1032.
            for (int32_t id : {1030, 1018, 1006, 1005, 1028, 1032}) EXPECT_EQ(ui::isWindowEnabled(control(id)), twoPass);
            advanceClock(kRefreshDelay);
            EXPECT_EQ(host->refreshes, 1);
        }
    }
    // A stored mode that names no radio checks the first one.
    open("Simplifier Two", "120,109,109,0,0;");
    // Mode 120 is 'x'. The panel falls back to the radio of mode 'l', so the small area's controls
    // are disabled as well.
    EXPECT_EQ(ui::isDialogButtonChecked(panel, 1012), ui::kChecked);
    EXPECT_FALSE(ui::isWindowEnabled(control(1018)));
}

// Settings can hold a small area above the large one, here 500 and 100. The small one wins:
// opening raises the large area in the parameter itself, not just in the display.
TEST_F(EffectPanels, OpeningATonePanelPutsTheAreasInOrder) {
    open("Highlights White", "98,111,109,100,500;");
    EXPECT_EQ(value(kAreaField), 500);  // raised to the small area
    EXPECT_EQ(value(kSmallAreaField), 500);
    EXPECT_EQ(text(1025), "500");
    // Equal areas put both thumbs at the same position, since the two trackbars share one scale.
    EXPECT_EQ(thumb(1019), thumb(1018));
}

// Locking fixes the distance between the thumbs, here 60 - 50 = 10. Moving either thumb then takes
// the other along, and where one would leave the range 0 to 100 both stop with the distance kept.
TEST_F(EffectPanels, LockedToneSlidersMoveTogetherAndPinAtTheLockOffset) {
    struct Panel {
        const char* effect;
        // The lock box has a different id on each panel; the other ids used in this test are the
        // same on both.
        int32_t lock;
    };
    for (const Panel& p : {Panel{"Highlights White", 1000}, Panel{"Highlights Colour", 1027}}) {
        SCOPED_TRACE(p.effect);
        open(p.effect);
        // Unlocked, each thumb sets its own area: 10000 ^ (position / 100).
        ASSERT_TRUE(moveTrackbar(control(1019), 60));
        ASSERT_TRUE(moveTrackbar(control(1018), 50));
        // 10000 ^ 0.6 is about 251.19 and is stored without its fraction; 10000 ^ 0.5 is 100.
        EXPECT_EQ(value(kAreaField), 251);
        EXPECT_EQ(value(kSmallAreaField), 100);
        ASSERT_TRUE(click(control(p.lock)));  // offset 10
        // While locked, the edits and up-downs are off, which leaves the trackbars to change the
        // areas and keeps a typed number from breaking the distance.
        for (int32_t id : {1025, 1006, 1010, 1005}) EXPECT_FALSE(ui::isWindowEnabled(control(id))) << id;
        EXPECT_EQ(host->answers().back(), 0);

        struct Move {
            int32_t trackbar, position;
            int32_t large, small;  // thumbs afterwards
            int64_t area, smallArea;
        };
        // The rows run in sequence on one panel. In the first, holding the small area to the old
        // large one would give 251 in place of 1584, so both must be updated together. Moving 1019
        // to 4 would put the small thumb at -6, so they stop at 10 and 0. Moving 1018 to 95 would
        // need 105, so they stop at 100 and 90. Position 30 gives about 15.8, stored as 15.
        const Move moves[] = {
            {1019, 90, 90, 80, 3981, 1584},  // the small area passes the old large one
            {1019, 4, 10, 0, 2, 0},         // below the offset: pinned at the bottom
            {1018, 95, 100, 90, kMaxArea, 3981},  // pinned at the top
            {1018, 20, 30, 20, 15, 6},
        };
        for (const Move& m : moves) {
            SCOPED_TRACE(std::to_string(m.trackbar) + " to " + std::to_string(m.position));
            ASSERT_TRUE(moveTrackbar(control(m.trackbar), m.position));
            EXPECT_EQ(thumb(1019), m.large);
            EXPECT_EQ(thumb(1018), m.small);
            EXPECT_EQ(value(kAreaField), m.area);
            EXPECT_EQ(value(kSmallAreaField), m.smallArea);
            EXPECT_EQ(text(1025), std::to_string(m.area));
            EXPECT_EQ(text(1006), std::to_string(m.smallArea));
        }
        ASSERT_TRUE(click(control(p.lock)));
        for (int32_t id : {1025, 1006, 1010, 1005}) EXPECT_TRUE(ui::isWindowEnabled(control(id))) << id;
        ASSERT_TRUE(moveTrackbar(control(1019), 50));  // unlocked: the small thumb stays
        EXPECT_EQ(thumb(1018), 20);
        EXPECT_EQ(value(kAreaField), 100);
    }
}

// A change must restart the countdown. With 100 left on the pending timer, an action that did not
// restart it would let a refresh fire within the next kRefreshDelay - 1, where the count must
// still be 0.
TEST_F(EffectPanels, EveryEditComboAndTrackbarChangeRestartsTheMainDialogsRefreshTimer) {
    struct Action {
        const char* effect;
        const char* what;
        std::function<bool(EffectPanels&)> run;
    };
    const Action actions[] = {
        {"Simplifier One", "edit", [](EffectPanels& t) { return replaceText(t.control(1025), "40"); }},
        {"Simplifier Two", "small edit", [](EffectPanels& t) { return typeText(t.control(1006), "12"); }},
        {"Simplifier Two", "combo", [](EffectPanels& t) { return pickComboItem(t.control(1028), 1); }},
        {"Simplifier HSV", "trackbar", [](EffectPanels& t) { return moveTrackbar(t.control(1019), 20); }},
        {"Radial Simplifier", "up-down", [](EffectPanels& t) { return spinUpDown(t.control(1010), true); }},
        {"Simplifier Three", "middle edit", [](EffectPanels& t) { return typeText(t.control(1015), "50"); }},
        {"Simplifier Three", "sensitivity", [](EffectPanels& t) { return pickComboItem(t.control(1029), 1); }},
        {"Highlights White", "edit", [](EffectPanels& t) { return typeText(t.control(1025), "77"); }},
        {"Lowlights Black", "combo", [](EffectPanels& t) { return pickComboItem(t.control(1029), 0); }},
        {"Highlights Colour", "area trackbar", [](EffectPanels& t) { return moveTrackbar(t.control(1018), 10); }},
        {"Highlights Colour", "gain trackbar", [](EffectPanels& t) { return moveTrackbar(t.control(1021), 40); }},
        {"Highlights White", "locked trackbar", [](EffectPanels& t) {
             // The lock is set first, so that a single move changes both areas; the count must
             // still come to one refresh.
             return click(t.control(1000)) && moveTrackbar(t.control(1019), 90);
         }},
        {"Gaussian Blur", "edit", [](EffectPanels& t) { return typeText(t.control(1053), "9"); }},
        {"Directional Blur", "trackbar", [](EffectPanels& t) { return moveTrackbar(t.control(1052), 33); }},
        {"Spread White", "up-down", [](EffectPanels& t) { return spinUpDown(t.control(1055), true); }},
        {"Unsharp Mask", "trackbar", [](EffectPanels& t) { return moveTrackbar(t.control(1063), 4); }},
        {"Simplifier One", "mode radio", [](EffectPanels& t) {
             // clickHidden returns nothing, so the action reports success and leaves the verdict
             // to the timer checks.
             t.clickHidden(1014);
             return true;
         }},
    };
    for (const Action& action : actions) {
        SCOPED_TRACE(std::string(action.effect) + " " + action.what);
        open(action.effect);
        // Uses the same window and timer id as the panels' refresh requests, so a later request
        // replaces this timer.
        ui::setTimer(host->mainDialog(), kRefreshTimer, kRefreshDelay);  // a refresh already pending
        advanceClock(kRefreshDelay - 100);
        ASSERT_TRUE(action.run(*this));
        advanceClock(kRefreshDelay - 1);
        EXPECT_EQ(host->refreshes, 0) << "the pending refresh was not restarted";
        advanceClock(1);
        EXPECT_EQ(host->refreshes, 1);
        advanceClock(10 * kRefreshDelay);
        EXPECT_EQ(host->refreshes, 1);
    }
}

// What a script names in each panel: every control it can drive or read,
// by id, with the parameter it is bound to (else its text), in the order of
// the panel's template; the README shows the listing as it is.
TEST_F(EffectPanels, TheReadmeListsEveryPanelsControlsByTheirIds) {
    // The listing follows this order, so the README's must match it.
    const char* const effects[] = {"Simplifier One", "Simplifier Two", "Simplifier Three", "Simplifier HSV",
                                   "Radial Simplifier", "Radial Screen", "Radial Blur", "Highlights White",
                                   "Lowlights Black", "Highlights Colour", "Spread White", "Spread Black",
                                   "Gaussian Blur", "Directional Blur", "Unsharp Mask"};
    // Controls of a kind absent from this map are left out of the listing. The words go into the
    // README as they stand here.
    const std::map<ui::WindowKind, const char*> kinds = {
        {ui::WindowKind::trackbar, "trackbar"},   {ui::WindowKind::edit, "edit"},
        {ui::WindowKind::upDown, "spin"},         {ui::WindowKind::comboBox, "combo"},
        {ui::WindowKind::checkBox, "check box"},  {ui::WindowKind::radioButton, "radio"},
        {ui::WindowKind::pushButton, "button"}};
    std::string listing;
    for (const char* name : effects) {
        open(name);
        listing += std::string(name) + "\n";
        const EffectDescription& description = effect->description();
        for (ui::WindowHandle child : ui::childWindows(panel)) {
            const auto kind = kinds.find(ui::windowKind(child));
            if (kind == kinds.end()) continue;
            const int32_t id = ui::getControlId(child);
            // The fallback for a control bound to no parameter, such as a check box or a radio, is
            // its own text in quotes.
            std::string what = "\"" + ui::getWindowText(child) + "\"";
            // One parameter can name a trackbar, an edit, an up-down and a combo, so several rows
            // of a panel may carry the same parameter name.
            for (uint32_t i = 0; i < description.parameterCount; ++i) {
                const ParameterDescription& parameter = description.parameters[i];
                if (id == parameter.trackbar || id == parameter.edit || id == parameter.upDown || id == parameter.combo)
                    what = parameter.name;
            }
            if (!ui::isWindowVisible(child)) what += " (hidden)";
            if (ui::windowStyle(child) & ui::kControlReadOnly) what += " (shown only)";
            // snprintf cuts a row at 159 characters and does not overrun the buffer. The id and
            // the kind are left-aligned in 6 and 10 columns, enough for "check box".
            char line[160];
            std::snprintf(line, sizeof line, "    %-6d %-10s %s\n", id, kind->second, what.c_str());
            listing += line;
        }
    }
    // If the README cannot be opened, the text read is empty and the search below fails.
    std::ifstream readme(KIVO_README);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration. The local name hides the fixture's text().
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    // The listing must fill one whole fenced block, so order, spacing and line ends all count. On
    // failure it is printed in full, ready to go into the README.
    EXPECT_NE(text.find("```\n" + listing + "```\n"), std::string::npos) << listing;
}

}  // namespace
}  // namespace kivo::testing
