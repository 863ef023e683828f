// The panel behaviour every tone effect has: the large and the small area
// (bindings 0 and 1) each on a logarithmic trackbar of fixed range with an
// edit and an up-down, the small area never above the large one; a "Filter
// type" combo read and shown through the effect's letter table; and a Lock
// Sliders check box that moves both trackbars together at a fixed distance.
#pragma once

#include <array>
#include <cstddef>

#include "kivo/framework/KindCombo.h"
#include "kivo/framework/PanelTemplate.h"
#include "kivo/sieve/AreaPair.h"
#include "kivo/sieve/ToneEffect.h"

namespace kivo::sieve {

enum AreaPairControl : int32_t {
    kLargeCutOffGroup = 1031,
    kLargeCutOffTrackbar = 1019,
    kLargeCutOffEdit = 1025,
    kLargeCutOffUpDown = 1010,
    kFilterTypeGroup = 1033,
    kFilterTypeCombo = 1029,
    kSmallCutOffGroup = 1030,
    kSmallCutOffTrackbar = 1018,
    kSmallCutOffEdit = 1006,
    kSmallCutOffUpDown = 1005,
    kLockGroup = 1032,
};

inline constexpr int32_t kToneDefaultArea = 1000;

// What differs between the tone panels: the combo's letters and second
// item, and the id of Lock Sliders.
struct AreaPairSetup {
    KindTable kinds;
    const char* secondKindItem;
    int32_t lockCheckBox;
};

class AreaPairPanel {
public:
    AreaPairPanel(SieveEffect& effect, AreaPairSetup setup) : effect_(effect), setup_(setup) {}
    // Bound to its effect: an effect that holds one is not copied.
    AreaPairPanel(const AreaPairPanel&) = delete;
    AreaPairPanel& operator=(const AreaPairPanel&) = delete;

    // The tone part of initPanel, once the effect has stored window: the
    // trackbar ranges, the combo's items, both areas forced (large first),
    // the combo's selection.
    void init(ui::WindowHandle window);
    // A command answers 1 for a control that is not the area pair's.
    int command(ui::WParam wParam);
    // Every notification answers 1; the up-downs step their area by one.
    int notify(ui::NotifyHeader* notification);
    // Answers false for a trackbar that is not one of the two areas'.
    bool hScroll(ui::WindowHandle trackbar);

    // The one way an area changes: stores value under the ordering rule
    // (storedArea) and brings the thumb and the edit in line; with force
    // both are rewritten.
    void setArea(int32_t value, AreaBinding binding, bool force);

    bool locked() const { return locked_; }
    // Large-area thumb position minus small-area thumb position while locked.
    int32_t lockOffset() const { return lockOffset_; }

private:
    ui::WindowHandle item(int32_t id) const;
    // The description of an area, which names its trackbar, edit and up-down.
    const ParameterDescription& controls(AreaBinding binding) const;
    int32_t& stored(AreaBinding binding) const;
    int32_t thumbArea(int32_t trackbarId) const;
    void setKind(uint8_t letter);
    void applyLock();
    void moveLocked(int32_t trackbarId);

    SieveEffect& effect_;
    AreaPairSetup setup_;
    ui::WindowHandle window_ = nullptr;
    bool locked_ = false;
    int32_t lockOffset_ = 0;
};

// The five parameters, in settings order, with the effect's default kind
// and the letters of its "Filter type" combo.
constexpr std::array<ParameterDescription, 5> toneParameters(uint8_t defaultKind, const char* kindLetters) {
    return {{
        {.name = "mode", .meaning = "the band between smallArea and area", .codec = ParameterCodec::byte,
         .letters = "b=the band", .defaultValue = kModeBand, .control = ParameterControl::none},
        {.name = "kind", .meaning = "details of the band", .codec = ParameterCodec::byte, .letters = kindLetters,
         .defaultValue = defaultKind, .control = ParameterControl::filterTypeCombo, .combo = kFilterTypeCombo},
        {.name = "smallKind", .meaning = "details of the smallArea pass", .codec = ParameterCodec::byte,
         .letters = "m=light and dark", .defaultValue = kKindBoth, .control = ParameterControl::none},
        {.name = "area", .meaning = "large detail cut-off, in pixels", .codec = ParameterCodec::number,
         .upper = resources::kFilterAreaBound, .defaultValue = kToneDefaultArea, .control = ParameterControl::slider,
         .mapping = SliderMapping::areaPair, .trackbar = kLargeCutOffTrackbar, .edit = kLargeCutOffEdit,
         .upDown = kLargeCutOffUpDown},
        {.name = "smallArea", .meaning = "small detail cut-off, in pixels", .codec = ParameterCodec::number,
         .upper = resources::kFilterAreaBound, .control = ParameterControl::slider,
         .mapping = SliderMapping::areaPair, .trackbar = kSmallCutOffTrackbar, .edit = kSmallCutOffEdit,
         .upDown = kSmallCutOffUpDown},
    }};
}

// The controls every tone panel's template starts with: the frame, then the
// large area, the filter type and the small area, and the empty group beside
// the small area that holds Lock Sliders; the panel's own controls follow.
inline constexpr size_t kAreaPairItemCount = 12;
template <size_t N>
constexpr std::array<DialogItemTemplate, kAreaPairItemCount + N> areaPairPanelItems(
    const char* frameCaption, int16_t frameHeight, const std::array<DialogItemTemplate, N>& own) {
    using namespace panel;
    std::array<DialogItemTemplate, kAreaPairItemCount + N> items{{
        frame(frameCaption, frameHeight),
        groupBox(kLargeCutOffGroup, "Large detail cut-off", {6, 8, 104, 27}),
        trackbar(kLargeCutOffTrackbar, {8, 16, 58, 15}),
        edit(kLargeCutOffEdit, {67, 17, 28, 13}, kEditStyle),
        upDown(kLargeCutOffUpDown, {95, 17, 11, 13}),
        groupBox(kFilterTypeGroup, "Filter type", {114, 8, 61, 27}),
        dropList(kFilterTypeCombo, {118, 17, 53, 57}),
        groupBox(kSmallCutOffGroup, "Small detail cut-off", {6, 35, 104, 27}),
        trackbar(kSmallCutOffTrackbar, {8, 43, 58, 15}),
        edit(kSmallCutOffEdit, {68, 44, 28, 13}, ui::kControlBorder | ui::kControlDigitsOnly),
        upDown(kSmallCutOffUpDown, {95, 45, 11, 13}),
        groupBox(kLockGroup, "", {114, 35, 61, 27}),
    }};
    for (size_t i = 0; i < N; ++i) items[kAreaPairItemCount + i] = own[i];
    return items;
}

}  // namespace kivo::sieve
