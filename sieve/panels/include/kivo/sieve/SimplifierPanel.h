// The panel of the simplifiers that share Simplifier One's parameters
// (Simplifier One and Two, Simplifier HSV, Radial Simplifier): the main area
// with its kind, the small area with its kind, and a hidden radio group that
// carries the mode. The mode switch enables the small area's group only for
// the two-pass modes and sets the two area captions.
#pragma once

#include <array>

#include "kivo/framework/PanelTemplate.h"
#include "kivo/framework/ParameterControls.h"
#include "kivo/sieve/SieveEffect.h"

namespace kivo::sieve {

enum SimplifierControl : int32_t {
    kSquashRadio = 1012,     // mode 'l'
    kSpotblackRadio = 1013,  // mode 'b'
    kSpotoffRadio = 1014,    // mode 's'
    kMainAreaGroup = 1031,
    kMainAreaTrackbar = 1019,
    kMainAreaEdit = 1025,
    kMainAreaUpDown = 1010,
    kMainKindGroup = 1033,
    kMainKindCombo = 1029,
    kSmallAreaGroup = 1030,
    kSmallAreaTrackbar = 1018,
    kSmallAreaEdit = 1006,
    kSmallAreaUpDown = 1005,
    kSmallKindCombo = 1028,
    kSmallKindGroup = 1032,
};

// The captions of the main and the small area's groups in the two-pass
// modes 'b' and 's'; in mode 'l' they read "Remove" and nothing.
struct TwoPassCaptions {
    const char* mainArea;
    const char* smallArea;
};

inline constexpr const char* kModeLetters =
    "l=one pass up to area, s=up to area with the details below smallArea put back, b=the details between "
    "smallArea and area";
inline constexpr const char* kKindLetters = "m=light and dark, o=light, c=dark";

// The five parameters, in settings order, with the effect's default mode.
constexpr std::array<ParameterDescription, 5> simplifierParameters(uint8_t defaultMode) {
    return {{
        {.name = "mode", .meaning = "which details go", .codec = ParameterCodec::byte, .letters = kModeLetters,
         .defaultValue = defaultMode, .control = ParameterControl::none},
        {.name = "kind", .meaning = "details removed up to area", .codec = ParameterCodec::byte,
         .letters = kKindLetters, .defaultValue = kKindBoth, .control = ParameterControl::kindCombo,
         .combo = kMainKindCombo},
        {.name = "smallKind", .meaning = "details of the smallArea pass", .codec = ParameterCodec::byte,
         .letters = kKindLetters, .defaultValue = kKindBoth, .control = ParameterControl::kindCombo,
         .combo = kSmallKindCombo},
        {.name = "area", .meaning = "largest detail removed, in pixels", .codec = ParameterCodec::number,
         .upper = resources::kFilterAreaBound, .control = ParameterControl::slider, .mapping = SliderMapping::area,
         .trackbar = kMainAreaTrackbar, .edit = kMainAreaEdit, .upDown = kMainAreaUpDown},
        {.name = "smallArea", .meaning = "largest detail of the small pass, in pixels",
         .codec = ParameterCodec::number, .upper = resources::kFilterAreaBound, .control = ParameterControl::slider,
         .mapping = SliderMapping::area, .trackbar = kSmallAreaTrackbar, .edit = kSmallAreaEdit,
         .upDown = kSmallAreaUpDown},
    }};
}

class SimplifierPanelEffect : public SieveEffect {
public:
    int initPanel(ui::WindowHandle panelWindow, ui::WParam wParam, ui::LParam lParam) override;
    int onCommand(ui::WParam wParam, ui::LParam lParam) override;
    int onNotify(ui::WParam wParam, ui::NotifyHeader* notification) override;
    int onHScroll(ui::WParam wParam, ui::WindowHandle trackbar) override;

protected:
    SimplifierPanelEffect(const EffectDescription& description, int32_t width, int32_t height, int32_t flags,
                          TwoPassCaptions captions);
    SimplifierPanelEffect(const SimplifierPanelEffect&) = delete;
    SimplifierPanelEffect& operator=(const SimplifierPanelEffect&) = delete;

private:
    // Checks the mode's radio button, enables or disables the small area's
    // group and sets the captions.
    void showMode();

    TwoPassCaptions captions_;
    ParameterPanel controls_;
};

// Simplifier One and Radial Simplifier show the main area only, Simplifier
// Two and Simplifier HSV both areas.
inline constexpr TwoPassCaptions kOneAreaCaptions{"RemoveSmall", "AddSmall"};
inline constexpr TwoPassCaptions kTwoAreaCaptions{"Remove Large", "Add-back Small"};
inline constexpr int16_t kOneAreaPanelHeight = 40;
inline constexpr int16_t kTwoAreaPanelHeight = 67;

// The template's controls, with the captions they show before the mode
// switch runs; a one-area panel holds the small area's controls hidden.
constexpr std::array<DialogItemTemplate, 16> simplifierPanelItems(const char* frameCaption, bool twoAreas) {
    using namespace panel;
    const uint32_t small = twoAreas ? 0u : uint32_t{ui::kControlHidden};
    const int16_t frameHeight = (twoAreas ? kTwoAreaPanelHeight : kOneAreaPanelHeight) - 1;
    const uint32_t hiddenRadio = ui::kControlHidden | ui::kControlAuto;
    return {{
        frame(frameCaption, frameHeight),
        radioButton(kSquashRadio, "Squash", {8, 0, 30, 8}, hiddenRadio),
        radioButton(kSpotblackRadio, "Spotblack", {40, 0, 30, 8}, hiddenRadio),
        radioButton(kSpotoffRadio, "Spotoff", {72, 0, 30, 8}, hiddenRadio),
        groupBox(kMainAreaGroup, twoAreas ? "Remove Large" : "Remove", {6, 8, 104, 27}),
        trackbar(kMainAreaTrackbar, {8, 16, 58, 15}),
        edit(kMainAreaEdit, {67, 17, 28, 13}, kEditStyle),
        upDown(kMainAreaUpDown, {95, 17, 11, 13}),
        groupBox(kMainKindGroup, "Light/Dark/Both", {114, 8, 61, 27}),
        dropList(kMainKindCombo, {118, 17, 53, 57}),
        groupBox(kSmallAreaGroup, twoAreas ? "Put-back Small" : "Low", {6, 35, 104, 27}, small),
        trackbar(kSmallAreaTrackbar, {8, 43, 58, 15}, small),
        edit(kSmallAreaEdit, {67, 44, 28, 13}, kEditStyle | small),
        upDown(kSmallAreaUpDown, {95, 44, 11, 13}, small),
        groupBox(kSmallKindGroup, twoAreas ? "Light/Dark/Both" : "Type", {114, 35, 61, 27}, small),
        dropList(kSmallKindCombo, {118, 44, 53, 57}, small),
    }};
}

}  // namespace kivo::sieve
