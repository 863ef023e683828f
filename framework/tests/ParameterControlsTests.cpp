// A fake effect's panel driven through the automation interface: the
// bindings, the message table, and the refresh timer of the panel's parent.
#include <gtest/gtest.h>

#include "kivo/framework/Effect.h"
#include "kivo/framework/ParameterControls.h"
#include "kivo/testing/PanelRouting.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Messages.h"
#include "kivo/ui/Timer.h"

namespace kivo {
namespace {

using namespace ui::automation;

enum : int32_t {
    kAreaTrackbar = 1019, kAreaEdit = 1025, kAreaUpDown = 1010,
    kRadiusTrackbar = 1063, kRadiusEdit = 1053, kRadiusUpDown = 1055,
    kContrastTrackbar = 1052, kContrastEdit = 1054, kContrastUpDown = 1056,
    kKindCombo = 1029, kOtherControl = 1099,
};

constexpr uint32_t K(ui::WindowKind kind) { return static_cast<uint32_t>(kind); }
constexpr uint32_t kEditStyle = ui::kControlBorder | ui::kControlAutoScroll;
constexpr uint32_t kUpDownStyle = ui::kControlAutoBuddy | ui::kControlArrowKeys;

// Each up-down stands directly after its edit; keep that order when adding a group, since the
// up-downs have the auto-buddy style and name no edit themselves. The area trackbar's 58 units
// matter too: they give it a maximum of 35, and the expected thumbs and areas below are worked out
// with 35 + 1 = 36.
const DialogItemTemplate kPanelItems[] = {
    {K(ui::WindowKind::groupBox), 0, -1, 2, 0, 177, 90, "Fake Effect", 0},
    {K(ui::WindowKind::trackbar), ui::kControlNoTicks, kAreaTrackbar, 8, 16, 58, 15, "", 0},
    {K(ui::WindowKind::edit), kEditStyle, kAreaEdit, 67, 17, 28, 13, "", 0},
    {K(ui::WindowKind::upDown), kUpDownStyle, kAreaUpDown, 95, 17, 11, 13, "", 0},
    {K(ui::WindowKind::comboBox), 0, kKindCombo, 118, 17, 53, 57, "", 0},
    {K(ui::WindowKind::trackbar), ui::kControlNoTicks, kRadiusTrackbar, 7, 40, 129, 15, "", 0},
    {K(ui::WindowKind::edit), kEditStyle, kRadiusEdit, 137, 41, 22, 13, "", 0},
    {K(ui::WindowKind::upDown), kUpDownStyle, kRadiusUpDown, 159, 41, 11, 13, "", 0},
    {K(ui::WindowKind::trackbar), ui::kControlNoTicks, kContrastTrackbar, 7, 60, 129, 15, "", 0},
    {K(ui::WindowKind::edit), kEditStyle | ui::kControlDigitsOnly, kContrastEdit, 137, 61, 22, 13, "", 0},
    {K(ui::WindowKind::upDown), kUpDownStyle, kContrastUpDown, 159, 61, 11, 13, "", 0},
    {K(ui::WindowKind::checkBox), ui::kControlAuto, kOtherControl, 8, 78, 50, 9, "Other", 0},
};
const DialogTemplate kPanelTemplate = {ui::kStyleChild | ui::kStyleVisible | ui::kStyleControlParent, 0, 0, 181, 92, "",
                                       "MS Sans Serif", 8, 0, sizeof(kPanelItems) / sizeof(kPanelItems[0]), kPanelItems};
const DialogTemplate kMainTemplate = {ui::kStyleCaption | ui::kStyleVisible, 0, 0, 225, 172, "Main", "MS Sans Serif", 8,
                                      0, 0, nullptr};

// An effect with an area, a linear radius, an exact contrast and a kind.
class FakeEffect : public Effect {
public:
    static constexpr EffectDescription kDescription{"Fake Effect", 117, 0, nullptr};
    // The bindings keep pointers to this object's own fields, so a copied effect would still write
    // to the original's. The order of numeric counts: a later test reaches the radius as
    // numeric[1].
    explicit FakeEffect(int32_t maxArea) : Effect(kDescription, 0) {
        controls.numeric = {
            {&area, 0, maxArea, kAreaTrackbar, kAreaEdit, kAreaUpDown, SliderMapping::area},
            {&radius, 0, 100, kRadiusTrackbar, kRadiusEdit, kRadiusUpDown, SliderMapping::linear},
            {&contrast, 1, 10, kContrastTrackbar, kContrastEdit, kContrastUpDown, SliderMapping::exact},
        };
        controls.kinds = {{&kind, kKindCombo}};
    }
    int16_t process(FilterRecord*, PixelMap*, PixelMap*, bool, const PreviewInfo*, int32_t) override { return 0; }
    // Runs inside the creation of the dialog, so parameter values and bounds must be set before
    // the panel is created.
    int initPanel(ui::WindowHandle window, ui::WParam, ui::LParam) override {
        panel = window;
        initParameterPanel(controls, window);
        return 1;
    }
    int onCommand(ui::WParam wParam, ui::LParam lParam) override { return parameterCommand(controls, wParam, lParam); }
    int onNotify(ui::WParam wParam, ui::NotifyHeader* header) override { return parameterNotify(controls, wParam, header); }
    int onHScroll(ui::WParam wParam, ui::WindowHandle trackbar) override {
        return parameterHScroll(controls, wParam, trackbar);
    }

    int32_t area = 0;
    int32_t radius = 0;
    int32_t contrast = 1;
    uint8_t kind = 'm';
    ParameterPanel controls;
};

// The filter's side, in small: a main dialog counting its refresh timers
// and the panel procedure routing the panel's messages to the effect.
using testing::panelProcedure;
int refreshes = 0;
// Binds to the vector inside the one static routing object. SetUp assigns a fresh value to that
// object instead of replacing it, so the reference stays good across tests.
const std::vector<int>& answers = testing::panelRouting().answers;

intptr_t mainProcedure(ui::WindowHandle, uint32_t message, ui::WParam wParam, ui::LParam) {
    if (message == ui::kMessageTimer && wParam == kRefreshTimer) ++refreshes;
    return 0;
}

class ParameterControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        refreshes = 0;
        // The map holds bare pointers to effects that were locals of earlier tests, so it must be
        // emptied before new windows are made.
        testing::panelRouting() = {};
        main = ui::createDialogIndirect(kMainTemplate, nullptr, mainProcedure, 0);
    }
    void TearDown() override { resetAll(); }

    // Opens the panel and lets its first refresh pass.
    void open(FakeEffect& effect) {
        // The effect travels as the creation parameter: it goes in as a FakeEffect pointer and
        // panelProcedure reads it back as an Effect pointer, which holds while Effect is the sole
        // base class. The effect must live as long as messages can reach the panel.
        panel = ui::createDialogIndirect(kPanelTemplate, main, panelProcedure, reinterpret_cast<ui::LParam>(&effect));
        ASSERT_NE(panel, nullptr);
        // Opening schedules a refresh of its own; letting it fire and then clearing the count
        // means a test sees just the refreshes its own actions cause.
        advanceClock(kRefreshDelay);
        refreshes = 0;
    }
    ui::WindowHandle control(int32_t id) const { return ui::getDialogItem(panel, id); }
    std::string text(int32_t id) const { return ui::getWindowText(control(id)); }
    int32_t thumb(int32_t id) const { return ui::trackbarPosition(control(id)); }

    ui::WindowHandle main = nullptr;
    ui::WindowHandle panel = nullptr;
};

// Creates the panel by hand, as open would use up the very refresh this test counts.
TEST_F(ParameterControlsTest, OpeningAPanelShowsTheParametersAndSchedulesExactlyOneRefresh) {
    FakeEffect effect(10000);
    effect.area = 500;
    effect.radius = 13;
    effect.kind = 'c';
    panel = ui::createDialogIndirect(kPanelTemplate, main, panelProcedure, reinterpret_cast<ui::LParam>(&effect));
    // The area trackbar spans half its channel: 58 units are 87 pixels, less 8 at each end.
    EXPECT_EQ(ui::trackbarMaximum(control(kAreaTrackbar)), (87 - 2 * ui::kTrackbarChannelInset) / 2);
    EXPECT_EQ(text(kAreaEdit), "500");
    EXPECT_EQ(thumb(kAreaTrackbar), 24);  // trunc(ln 500 × 36 / ln 10000)
    EXPECT_EQ(text(kRadiusEdit), "13");
    EXPECT_EQ(thumb(kRadiusTrackbar), 12);
    EXPECT_EQ(ui::trackbarMaximum(control(kRadiusTrackbar)), 100);
    EXPECT_EQ(ui::comboCount(control(kKindCombo)), 3);
    EXPECT_EQ(ui::comboSelection(control(kKindCombo)), 2);
    // Filling the panel must not write back: thumb 24 stands for 464, so reading it would have
    // changed the 500.
    EXPECT_EQ(effect.area, 500);
    // One tick short of the delay nothing may fire, the next tick fires it, and the long wait
    // shows that the timer does not repeat.
    advanceClock(kRefreshDelay - 1);
    EXPECT_EQ(refreshes, 0);
    advanceClock(1);
    EXPECT_EQ(refreshes, 1);
    advanceClock(10 * kRefreshDelay);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(ParameterControlsTest, EditTextIsClampedToTheBoundsAndWrittenBack) {
    FakeEffect effect(10000);
    open(effect);
    struct Case {
        int32_t edit;
        const char* text;
        int32_t stored;
        const char* shown;
    };
    // The rows share one effect and panel and run in order, so each starts from what the last one
    // left. The thumb checks after the loop rely on the final radius and contrast rows, 37 and 10.
    const Case cases[] = {
        {kAreaEdit, "20000", 10000, "10000"},
        {kAreaEdit, "123", 123, "123"},
        {kAreaEdit, "", 0, ""},                   // cleared: 0, the box left empty
        {kAreaEdit, "-5", 0, "0"},
        {kAreaEdit, "99999999999999999999", 10000, "10000"},  // beyond int32: the upper bound
        {kAreaEdit, "12abc", 12, "12"},          // pasted letters: the digits it begins with
        {kRadiusEdit, "abc", 0, "0"},             // no digits: the lower bound
        {kContrastEdit, "abc", 1, "1"},
        {kContrastEdit, "0", 1, "1"},
        {kContrastEdit, "11", 10, "10"},
        {kRadiusEdit, "37", 37, "37"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(replaceText(control(c.edit), c.text));
        int32_t stored = c.edit == kAreaEdit ? effect.area : c.edit == kRadiusEdit ? effect.radius : effect.contrast;
        EXPECT_EQ(stored, c.stored) << c.text;
        EXPECT_EQ(text(c.edit), c.shown) << c.text;
    }
    EXPECT_EQ(thumb(kRadiusTrackbar), 36);
    EXPECT_EQ(thumb(kContrastTrackbar), 10);
}

// Typing is refused key by key where the text would stop being a number
// (a minus only where the lower bound is below 0); a paste is read as the
// number it begins with, or the lower bound, and the edit shows that value.
TEST_F(ParameterControlsTest, NumericEditsTakeTypedDigitsOnlyAndPastesGiveTheirLeadingNumber) {
    struct Case {
        bool pasted;
        int32_t lower;
        const char* text;
        int32_t stored;
        const char* shown;
    };
    // Typed rows start from "13", and the first key accepted replaces that text: "1x5" takes 1,
    // refuses x and adds 5, so 15. With a lower bound of -50, "--7" takes the first minus, refuses
    // the second and ends as -7, while "5-" refuses a minus after a digit.
    const Case cases[] = {
        {false, 0, "abc", 13, "13"},  // every key refused: the text stays
        {false, 0, "1x5", 15, "15"},
        {false, 0, "-5", 5, "5"},
        {false, -50, "-5", -5, "-5"},
        {false, -50, "5-", 5, "5"},
        {false, -50, "--7", -7, "-7"},
        {true, 0, "abc", 0, "0"},
        {true, 0, "1x5", 1, "1"},
        {true, 0, " 7", 7, "7"},
        {true, 0, "+7", 7, "7"},
        {true, 0, "9 apples", 9, "9"},
        {true, -50, "-", 0, "-"},     // a minus on its way to a number
        {true, -50, "-8kg", -8, "-8"},
        {true, -50, "abc", -50, "-50"},
    };
    for (const Case& c : cases) {
        FakeEffect effect(10000);
        effect.radius = 13;
        effect.controls.numeric[1].lower = c.lower;
        open(effect);
        EXPECT_TRUE(c.pasted ? replaceText(control(kRadiusEdit), c.text) : typeText(control(kRadiusEdit), c.text));
        EXPECT_EQ(effect.radius, c.stored) << c.text;
        EXPECT_EQ(text(kRadiusEdit), c.shown) << c.text;
        // The effect ends with this iteration, so its panel is taken down first, while the pointer
        // in the routing is still good.
        ui::destroyWindow(panel);
    }
}

TEST_F(ParameterControlsTest, TypingAboveTheBoundRewritesTheEditWithTheBound) {
    FakeEffect effect(10000);
    open(effect);
    // Four nines fit; the fifth makes 99999, which is cut to 10000. The sixth then joins the
    // rewritten text, and a 9 put anywhere into 10000 gives a number above the bound again.
    EXPECT_TRUE(typeText(control(kAreaEdit), "999999"));
    EXPECT_EQ(effect.area, 10000);
    EXPECT_EQ(text(kAreaEdit), "10000");
    // For the largest area the logarithmic scale gives 36, one more than the trackbar's maximum of
    // 35, so the thumb rests at the end.
    EXPECT_EQ(thumb(kAreaTrackbar), ui::trackbarMaximum(control(kAreaTrackbar)) + 0);
}

TEST_F(ParameterControlsTest, TrackbarsStoreTheValueTheirPositionStandsFor) {
    FakeEffect effect(10000);
    effect.area = 500;
    open(effect);
    // The thumb already stands at 24 for 500, yet a move to that same place still counts as a
    // change and stores what 24 stands for.
    EXPECT_TRUE(moveTrackbar(control(kAreaTrackbar), 24));
    EXPECT_EQ(effect.area, 464);  // trunc(10000 ^ (24 / 36)): the thumb's own value, not the 500 typed before
    EXPECT_EQ(text(kAreaEdit), "464");
    EXPECT_TRUE(moveTrackbar(control(kAreaTrackbar), 23));
    EXPECT_EQ(effect.area, 359);  // trunc(10000 ^ (23 / 36))
    EXPECT_EQ(text(kAreaEdit), "359");
    // Position 0 is a case of its own: 10000 ^ 0 would give 1, and an area of 0 could not be
    // reached by dragging.
    EXPECT_TRUE(moveTrackbar(control(kAreaTrackbar), 0));
    EXPECT_EQ(effect.area, 0);
    EXPECT_EQ(text(kAreaEdit), "0");
    // 10000 ^ (35 / 36) is about 7742, so the largest area can be typed but not dragged to.
    EXPECT_TRUE(moveTrackbar(control(kAreaTrackbar), 35));
    EXPECT_LT(effect.area, 10000);  // the top position stands for slightly less than the largest area
    EXPECT_TRUE(moveTrackbar(control(kRadiusTrackbar), 50));
    EXPECT_EQ(effect.radius, 50);
    EXPECT_EQ(text(kRadiusEdit), "50");
    EXPECT_EQ(answers.back(), 1);
}

TEST_F(ParameterControlsTest, UpDownStepsByOneWithinTheBoundsAndNegatesItsDelta) {
    FakeEffect effect(10000);
    effect.area = 10000;
    effect.radius = 7;
    open(effect);
    EXPECT_TRUE(spinUpDown(control(kAreaUpDown), true));
    EXPECT_EQ(effect.area, 10000);
    EXPECT_TRUE(spinUpDown(control(kAreaUpDown), false));
    // The step works on the stored value, not on the thumb: one thumb position down would have
    // given far less than 9999.
    EXPECT_EQ(effect.area, 9999);
    EXPECT_EQ(text(kAreaEdit), "9999");
    EXPECT_TRUE(spinUpDown(control(kRadiusUpDown), true));
    EXPECT_EQ(effect.radius, 8);
    EXPECT_EQ(thumb(kRadiusTrackbar), 8);
    EXPECT_EQ(answers.back(), 1);
    // The handled notification answers 1, so the up-down keeps its own position.
    EXPECT_EQ(ui::upDownPosition(control(kRadiusUpDown)), 0);
}

TEST_F(ParameterControlsTest, KindComboStoresAndShowsLetters) {
    FakeEffect effect(10000);
    open(effect);
    EXPECT_TRUE(pickComboItem(control(kKindCombo), 2));  // "Dark"
    EXPECT_EQ(effect.kind, 'c');
    EXPECT_EQ(ui::comboItemText(control(kKindCombo), 2), "Dark");
    EXPECT_TRUE(pickComboItem(control(kKindCombo), 1));
    EXPECT_EQ(effect.kind, 'o');
    selectComboLetter(panel, kKindCombo, 's');  // not a kind: selects nothing
    EXPECT_EQ(ui::comboSelection(control(kKindCombo)), ui::kNoItem);
    // No selection reads as 'm', which is also FakeEffect's starting letter; the refused 's'
    // leaves no trace.
    EXPECT_EQ(comboLetter(panel, kKindCombo), 'm');
}

TEST_F(ParameterControlsTest, EveryEditComboAndTrackbarChangeRestartsTheParentsRefreshTimer) {
    FakeEffect effect(10000);
    open(effect);
    struct Action {
        const char* name;
        std::function<bool()> run;
    };
    const Action actions[] = {
        {"edit", [&] { return replaceText(control(kAreaEdit), "40"); }},
        {"combo", [&] { return pickComboItem(control(kKindCombo), 1); }},
        {"trackbar", [&] { return moveTrackbar(control(kRadiusTrackbar), 20); }},
        {"up-down", [&] { return spinUpDown(control(kContrastUpDown), true); }},
    };
    // A refresh is set by hand and left with 100 ticks to go. Were it not restarted, it would fire
    // within the next kRefreshDelay - 1 ticks and the count would be 1 too early; restarted, it
    // fires on the very last tick, and just once.
    for (const Action& action : actions) {
        refreshes = 0;
        ui::setTimer(main, kRefreshTimer, kRefreshDelay);  // a refresh already pending
        advanceClock(kRefreshDelay - 100);
        ASSERT_TRUE(action.run()) << action.name;
        advanceClock(kRefreshDelay - 1);
        EXPECT_EQ(refreshes, 0) << action.name << ": the pending refresh was not restarted";
        advanceClock(1);
        EXPECT_EQ(refreshes, 1) << action.name;
    }
    // A control the bindings do not own is not handled.
    EXPECT_TRUE(click(control(kOtherControl)));
    EXPECT_EQ(answers.back(), 1);
    // The last action's refresh has fired by now, so an empty list shows that the click set no
    // timer.
    EXPECT_TRUE(pendingTimers().empty());
}

// With a largest area of 1 the scale's divisor, ln 1, is 0, so the usual formula has no answer and
// the thumb stays at 0 for both areas; just the edit tells 0 from 1.
TEST_F(ParameterControlsTest, AreaBindingWithALargestAreaOfOneKeepsItsThumbAtZero) {
    FakeEffect effect(1);
    effect.area = 1;
    open(effect);
    EXPECT_EQ(thumb(kAreaTrackbar), 0);
    EXPECT_EQ(text(kAreaEdit), "1");
    EXPECT_TRUE(moveTrackbar(control(kAreaTrackbar), 10));
    EXPECT_EQ(effect.area, 1);  // every position but 0 stands for 1
    EXPECT_TRUE(replaceText(control(kAreaEdit), "0"));
    EXPECT_EQ(effect.area, 0);
    EXPECT_EQ(thumb(kAreaTrackbar), 0);
    EXPECT_TRUE(replaceText(control(kAreaEdit), "1"));
    EXPECT_EQ(effect.area, 1);
    EXPECT_EQ(thumb(kAreaTrackbar), 0);
}

}  // namespace
}  // namespace kivo
