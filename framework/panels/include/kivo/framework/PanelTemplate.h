// Writing an effect's panel template: a child dialog 181 dialog units wide
// in "MS Sans Serif" 8, created inside the filter's main dialog, whose
// controls are listed with the helpers below. A module lists its templates
// in its resource table under the effect's dialog id.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kivo/resources/Resources.h"
#include "kivo/ui/Dialog.h"

namespace kivo::panel {

inline constexpr uint32_t kPanelStyle =
    ui::kStyleChild | ui::kStyleVisible | ui::kStyleClipSiblings | ui::kStyleControlParent;
inline constexpr int16_t kPanelWidth = 181;
inline constexpr int32_t kNoId = -1;

// The styles the panels' controls use again and again.
inline constexpr uint32_t kEditStyle = ui::kControlBorder | ui::kControlAutoScroll;
inline constexpr uint32_t kUpDownStyle = ui::kControlAutoBuddy | ui::kControlArrowKeys;
inline constexpr uint32_t kShownEditStyle = ui::kControlReadOnly | ui::kControlStaticEdge | ui::kControlAutoScroll;

// x, y, width, height in dialog units.
struct UnitRect {
    int16_t x, y, width, height;
};

constexpr DialogItemTemplate control(ui::WindowKind kind, int32_t id, const char* text, UnitRect rect, uint32_t style) {
    return {static_cast<uint32_t>(kind), style, id, rect.x, rect.y, rect.width, rect.height, text, 0};
}
constexpr DialogItemTemplate groupBox(int32_t id, const char* text, UnitRect rect, uint32_t style = 0) {
    return control(ui::WindowKind::groupBox, id, text, rect, style);
}
// The group box that frames a whole panel of the given height.
constexpr DialogItemTemplate frame(const char* text, int16_t height, int32_t id = kNoId) {
    return groupBox(id, text, {2, 0, 177, height});
}
constexpr DialogItemTemplate trackbar(int32_t id, UnitRect rect, uint32_t style = 0) {
    return control(ui::WindowKind::trackbar, id, "", rect, ui::kControlNoTicks | style);
}
constexpr DialogItemTemplate edit(int32_t id, UnitRect rect, uint32_t style) {
    return control(ui::WindowKind::edit, id, "", rect, style);
}
constexpr DialogItemTemplate upDown(int32_t id, UnitRect rect, uint32_t style = 0) {
    return control(ui::WindowKind::upDown, id, "", rect, kUpDownStyle | style);
}
// A drop-down list; its height is that of the dropped-down list.
constexpr DialogItemTemplate dropList(int32_t id, UnitRect rect, uint32_t style = 0) {
    return control(ui::WindowKind::comboBox, id, "", rect, style);
}
constexpr DialogItemTemplate checkBox(int32_t id, const char* text, UnitRect rect, uint32_t style) {
    return control(ui::WindowKind::checkBox, id, text, rect, style);
}
constexpr DialogItemTemplate radioButton(int32_t id, const char* text, UnitRect rect, uint32_t style) {
    return control(ui::WindowKind::radioButton, id, text, rect, style);
}

// A panel of the given height holding count items.
constexpr DialogTemplate panelTemplate(int16_t height, const DialogItemTemplate* items, size_t count) {
    return {kPanelStyle, 0, 0, kPanelWidth, height, "", "MS Sans Serif", 8, 0, static_cast<uint32_t>(count), items};
}
template <size_t N>
constexpr DialogTemplate panelTemplate(int16_t height, const DialogItemTemplate (&items)[N]) {
    return panelTemplate(height, items, N);
}

}  // namespace kivo::panel
