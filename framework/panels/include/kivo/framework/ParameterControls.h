// Parameter controls: how an effect's panel binds its parameters to the
// panel's controls.
//
// A numeric binding ties an int32 parameter with its bounds to a trackbar,
// an edit box and an up-down that always show the same value; a kind
// binding ties a letter parameter to a drop-down combo of "Both", "Light",
// "Dark" ('m', 'o', 'c'). The parameters are the truth: the controls mirror
// them, and every change made through a control stores the value at once and
// restarts the refresh timer of the panel's parent (the filter's main
// dialog), whose preview follows 400 ms after the last change.
//
// An effect keeps one ParameterPanel whose bindings point at its own
// fields, and calls these helpers from its initPanel, onCommand, onNotify
// and onHScroll.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kivo/framework/Effect.h"
#include "kivo/framework/KindCombo.h"
#include "kivo/ui/Window.h"

namespace kivo {

struct NumericBinding {
    int32_t* parameter;
    int32_t lower, upper;
    int32_t trackbar, edit, upDown;
    SliderMapping mapping;
};

struct KindBinding {
    uint8_t* letter;
    int32_t combo;
};

struct ParameterPanel {
    ui::WindowHandle window = nullptr;  // the effect's panel
    std::vector<NumericBinding> numeric;
    std::vector<KindBinding> kinds;
};

// The change signal: timer 0 of the panel's parent, restarted with 400 ms.
inline constexpr uintptr_t kRefreshTimer = 0;
inline constexpr uint32_t kRefreshDelay = 400;
// An edit's number is read from at most this many characters.
inline constexpr size_t kEditTextLimit = 19;
// A linear binding's thumb moves in steps of this many values.
inline constexpr int32_t kLinearThumbStep = 4;

// The value the trackbar's position stands for.
int32_t sliderValue(const ParameterPanel& panel, int32_t trackbarId);
// Moves the thumb to the position of value. An area binding whose largest
// area is 1 or less keeps its thumb at 0, as does a value below 1.
void setSliderPos(const ParameterPanel& panel, int32_t trackbarId, int32_t value);

// The edit's number clamped to the binding's bounds. Empty text reads 0 and
// is left alone, as does a lone minus where the lower bound is below 0.
// Text that is not a number alone (pasted letters, blanks, a plus) reads as
// the number it begins with, or the lower bound when it begins with none;
// a clamped or such a value is written back.
int32_t editValue(const ParameterPanel& panel, int32_t editId);
// The same with the bounds given: for edits without a numeric binding.
int32_t editValue(ui::WindowHandle panel, int32_t editId, int32_t lower, int32_t upper);
void setEditText(ui::WindowHandle panel, int32_t editId, int32_t value);

// Combo selection 0, 1, 2 reads 'm', 'o', 'c' (anything else 'm');
// 'm', 'o', 'c' select items 0, 1, 2, any other letter the item of its code.
uint8_t comboLetter(ui::WindowHandle panel, int32_t comboId);
void selectComboLetter(ui::WindowHandle panel, int32_t comboId, uint8_t letter);

// The one way a numeric parameter changes: stores value and brings the
// thumb and the edit in line. With force, both are rewritten.
void setValue(ParameterPanel& panel, int32_t value, size_t binding, bool force);
// The one way a kind parameter changes.
void setLetter(ParameterPanel& panel, uint8_t letter, size_t binding, bool force);

// Kills timer 0 of window and sets it again with milliseconds.
void scheduleRefresh(ui::WindowHandle window, uint32_t milliseconds);
// scheduleRefresh on the panel's parent with 400 ms.
void refreshPreview(const ParameterPanel& panel);

// The bindings of an effect's described parameters, in their order: a
// slider of mapping area, linear or exact becomes a numeric binding, a kind
// combo a kind binding; the other controls are the effect's own.
void bindDescribedControls(ParameterPanel& panel, const std::vector<BoundParameter>& parameters);

// Panel initialisation: stores the window, makes the bound edits take typed
// digits only (and a minus where the lower bound is below 0), sets up the
// trackbar ranges, fills the kind combos, forces every numeric value
// (binding 0 first) and selects every kind letter (the last binding first).
// The effect then applies its own mode and answers 1.
void initParameterPanel(ParameterPanel& panel, ui::WindowHandle window);

// The panel's messages. parameterCommand answers 0 for a binding's edit or
// combo (acting on text changes and selection changes, then refreshing) and
// 1 for any other control. parameterHScroll and parameterNotify answer 1
// when a binding's trackbar or up-down sent the message, else 0; they do not
// refresh themselves: the rewritten edit's notification does.
int parameterCommand(ParameterPanel& panel, ui::WParam wParam, ui::LParam lParam);
int parameterHScroll(ParameterPanel& panel, ui::WParam wParam, ui::WindowHandle trackbar);
int parameterNotify(ParameterPanel& panel, ui::WParam wParam, ui::NotifyHeader* notification);

}  // namespace kivo
