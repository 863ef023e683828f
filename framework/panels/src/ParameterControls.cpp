/*
 * Keeps effect parameters and the dialog controls that show them in step. A numeric binding joins
 * a parameter to a trackbar, an edit and an up-down; a kind binding joins a letter to a combo box.
 * The bindings have to be in the panel before initParameterPanel fills the controls. From then on
 * the message handlers turn a user's change into a value and pass it to setValue or setLetter,
 * which store it first and, unless forced, update only the controls that read differently.
 */
#include "kivo/framework/ParameterControls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "kivo/framework/AreaScale.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Messages.h"
#include "kivo/ui/Timer.h"

namespace kivo {

namespace {

// The order has to match kBothLightDarkKinds, because comboLetter and selectComboLetter translate
// between item position and letter through that table.
constexpr const char* kKindItems[] = {"Both", "Light", "Dark"};

template <class Matches>
const NumericBinding* findNumeric(const ParameterPanel& panel, Matches matches) {
    auto found = std::find_if(panel.numeric.begin(), panel.numeric.end(), matches);
    return found == panel.numeric.end() ? nullptr : &*found;
}

// Positions of a trackbar: its range maximum − minimum + 1.
double positionCount(ui::WindowHandle trackbar) {
    return static_cast<double>(ui::trackbarMaximum(trackbar)) - ui::trackbarMinimum(trackbar) + 1;
}

// The number at the start of text as "%d" reads it, saturated to int32;
// nothing when the text holds only blanks. clean: the text is that number
// alone, as a digits-only edit lets it be typed (digits after an optional
// minus), or a lone minus on its way to one.
struct ParsedNumber {
    bool empty;
    bool hasDigits;
    bool clean;
    int64_t value;
};
ParsedNumber parseNumber(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at == text.size()) return {true, false, at == 0, 0};
    const size_t signAt = at;
    bool negative = text[at] == '-';
    if (text[at] == '-' || text[at] == '+') ++at;
    int64_t magnitude = 0;
    bool hasDigits = false;
    // One more than the int32 maximum, so 3000000000 ends as 2147483648, still above any int32
    // upper bound. Capping at each digit keeps the int64 product from overflowing however long the
    // text is.
    constexpr int64_t saturation = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        hasDigits = true;
        magnitude = std::min(saturation, magnitude * 10 + (text[at] - '0'));
    }
    const bool clean = signAt == 0 && text[0] != '+' && at == text.size();
    return {false, hasDigits, clean, negative ? -magnitude : magnitude};
}

}  // namespace

// The position is the value itself except under the area mapping. Position 0 reads as 0 there,
// matching setSliderPos, which puts values below 1 at the range minimum.
int32_t sliderValue(const ParameterPanel& panel, int32_t trackbarId) {
    ui::WindowHandle trackbar = ui::getDialogItem(panel.window, trackbarId);
    int32_t position = ui::trackbarPosition(trackbar);
    const NumericBinding* binding = findNumeric(panel, [&](const NumericBinding& b) { return b.trackbar == trackbarId; });
    if (!binding || binding->mapping != SliderMapping::area) return position;
    if (position == 0) return 0;
    return areaOfPosition(position, positionCount(trackbar), binding->upper);
}

void setSliderPos(const ParameterPanel& panel, int32_t trackbarId, int32_t value) {
    ui::WindowHandle trackbar = ui::getDialogItem(panel.window, trackbarId);
    const NumericBinding* binding = findNumeric(panel, [&](const NumericBinding& b) { return b.trackbar == trackbarId; });
    SliderMapping mapping = binding ? binding->mapping : SliderMapping::exact;
    int32_t position = value;
    if (mapping == SliderMapping::linear) {
        // The remainder takes the sign of the value, so this rounds toward zero: with a step of
        // 10, 37 would stand at 30 and -37 at -30.
        position = value - value % kLinearThumbStep;
    } else if (mapping == SliderMapping::area) {
        // ln 1 = 0: a largest area of 1 has no logarithmic scale, and values
        // below 1 have no finite position; both stand at the minimum.
        if (binding->upper <= 1 || value < 1)
            position = ui::trackbarMinimum(trackbar);
        else
            position = positionOfArea(value, positionCount(trackbar), binding->upper);
    }
    ui::setTrackbarPosition(trackbar, position, true);
}

// Blank text reads as 0 and is left alone. Other text is rewritten unless it is a plain number
// within the range: for 0 to 100, "250" returns 100 and puts 100 in the edit, and "abc" does the
// same with the lower bound.
int32_t editValue(ui::WindowHandle panel, int32_t editId, int32_t lower, int32_t upper) {
    ParsedNumber parsed = parseNumber(ui::getDialogItemText(panel, editId, kEditTextLimit));
    if (parsed.empty) return 0;
    // A lone minus stays in the edit where negatives are allowed, so that the user can go on to
    // type -5.
    if (parsed.clean && !parsed.hasDigits && lower < 0) return std::clamp(0, lower, upper);
    int64_t value = parsed.hasDigits ? parsed.value : lower;
    if (parsed.clean && parsed.hasDigits && value >= lower && value <= upper) return static_cast<int32_t>(value);
    int32_t clamped = static_cast<int32_t>(std::clamp<int64_t>(value, lower, upper));
    setEditText(panel, editId, clamped);
    return clamped;
}

int32_t editValue(const ParameterPanel& panel, int32_t editId) {
    const NumericBinding* binding = findNumeric(panel, [&](const NumericBinding& b) { return b.edit == editId; });
    int32_t lower = binding ? binding->lower : std::numeric_limits<int32_t>::min();
    int32_t upper = binding ? binding->upper : std::numeric_limits<int32_t>::max();
    return editValue(panel.window, editId, lower, upper);
}

void setEditText(ui::WindowHandle panel, int32_t editId, int32_t value) {
    ui::setDialogItemText(panel, editId, std::to_string(value));
}

uint8_t comboLetter(ui::WindowHandle panel, int32_t comboId) {
    return letterOfItem(kBothLightDarkKinds, ui::comboSelection(ui::getDialogItem(panel, comboId)));
}

void selectComboLetter(ui::WindowHandle panel, int32_t comboId, uint8_t letter) {
    ui::comboSetSelection(ui::getDialogItem(panel, comboId), itemOfLetter(kBothLightDarkKinds, letter));
}

// Stores the value before touching the controls, so a change notice set off by an update finds the
// parameter already equal and ends at the early return. A forced call skips that test, which
// initParameterPanel needs because the parameter already holds its value there.
void setValue(ParameterPanel& panel, int32_t value, size_t bindingNumber, bool force) {
    if (bindingNumber >= panel.numeric.size()) return;
    const NumericBinding binding = panel.numeric[bindingNumber];
    if (!force && value == *binding.parameter) return;
    *binding.parameter = value;
    // A thumb that already reads as the value stays put; under the linear mapping, a dragged thumb
    // would otherwise jump to a multiple of the step.
    if (force || sliderValue(panel, binding.trackbar) != value) setSliderPos(panel, binding.trackbar, value);
    if (force) {
        setEditText(panel.window, binding.edit, value);
        return;
    }
    // Compares numbers, not text, so a typed "007" is not replaced by "7" under the user's hands.
    if (editValue(panel, binding.edit) != value) setEditText(panel.window, binding.edit, value);
}

void setLetter(ParameterPanel& panel, uint8_t letter, size_t bindingNumber, bool force) {
    if (bindingNumber >= panel.kinds.size()) return;
    const KindBinding binding = panel.kinds[bindingNumber];
    if (!force && letter == *binding.letter) return;
    *binding.letter = letter;
    if (comboLetter(panel.window, binding.combo) != letter) selectComboLetter(panel.window, binding.combo, letter);
}

void scheduleRefresh(ui::WindowHandle window, uint32_t milliseconds) {
    // Dropping a pending timer restarts the wait, so a burst of changes leads to one refresh after
    // the last.
    ui::killTimer(window, kRefreshTimer);
    ui::setTimer(window, kRefreshTimer, milliseconds);
}

void refreshPreview(const ParameterPanel& panel) { scheduleRefresh(ui::getParent(panel.window), kRefreshDelay); }

// Copies the field pointers, so the fields have to outlive the panel's use of them. A slider needs
// a number field and a kind combo a byte field, since setValue and setLetter write through them.
// Sliders with the areaPair mapping get no binding here.
void bindDescribedControls(ParameterPanel& panel, const std::vector<BoundParameter>& parameters) {
    for (const BoundParameter& parameter : parameters) {
        const ParameterDescription& d = *parameter.description;
        if (d.control == ParameterControl::slider && d.mapping != SliderMapping::areaPair)
            panel.numeric.push_back(
                {parameter.field.number, parameter.lower, parameter.upper, d.trackbar, d.edit, d.upDown, d.mapping});
        else if (d.control == ParameterControl::kindCombo)
            panel.kinds.push_back({parameter.field.byte, d.combo});
    }
}

// Meant to run once per window, because the combo items are appended. Ranges are set before
// values, as setSliderPos works out area positions from the range.
void initParameterPanel(ParameterPanel& panel, ui::WindowHandle window) {
    panel.window = window;
    for (const NumericBinding& binding : panel.numeric) {
        ui::setEditNumeric(ui::getDialogItem(window, binding.edit), binding.lower < 0);
        ui::WindowHandle trackbar = ui::getDialogItem(window, binding.trackbar);
        // The area scale gets one position for every two pixels of the channel: a width of 200
        // gives positions 0 to 100.
        if (binding.mapping == SliderMapping::area)
            ui::setTrackbarRange(trackbar, 0, ui::trackbarChannelRect(trackbar).width() / 2, false);
        else
            ui::setTrackbarRange(trackbar, binding.lower, binding.upper, true);
    }
    for (const KindBinding& binding : panel.kinds)
        for (const char* item : kKindItems) ui::comboAddString(ui::getDialogItem(window, binding.combo), item);
    for (size_t i = 0; i < panel.numeric.size(); ++i) setValue(panel, *panel.numeric[i].parameter, i, true);
    for (size_t i = panel.kinds.size(); i-- > 0;)
        selectComboLetter(window, panel.kinds[i].combo, *panel.kinds[i].letter);
}

// Returns 0 for a bound control, whatever the code, and 1 for an unknown one; parameterHScroll and
// parameterNotify answer the other way round. The refresh is requested even when the value has not
// changed.
int parameterCommand(ParameterPanel& panel, ui::WParam wParam, ui::LParam) {
    int32_t id = ui::lowWord(wParam);
    uint16_t code = ui::highWord(wParam);
    for (size_t i = 0; i < panel.numeric.size(); ++i) {
        if (panel.numeric[i].edit != id) continue;
        if (code == ui::kEditChanged || code == ui::kEditAboutToShow) {
            setValue(panel, editValue(panel, id), i, false);
            refreshPreview(panel);
        }
        return 0;
    }
    for (size_t i = 0; i < panel.kinds.size(); ++i) {
        if (panel.kinds[i].combo != id) continue;
        if (code == ui::kComboSelectionChanged) {
            setLetter(panel, comboLetter(panel.window, id), i, false);
            refreshPreview(panel);
        }
        return 0;
    }
    return 1;
}

// Requests no refresh itself; parameterCommand does that when the edit reports its new text.
int parameterHScroll(ParameterPanel& panel, ui::WParam, ui::WindowHandle trackbar) {
    int32_t id = ui::getControlId(trackbar);
    for (size_t i = 0; i < panel.numeric.size(); ++i) {
        if (panel.numeric[i].trackbar != id) continue;
        setValue(panel, sliderValue(panel, id), i, false);
        return 1;
    }
    return 0;
}

int parameterNotify(ParameterPanel& panel, ui::WParam, ui::NotifyHeader* notification) {
    if (!notification || notification->code != ui::kUpDownDeltaPosition) return 0;
    for (size_t i = 0; i < panel.numeric.size(); ++i) {
        const NumericBinding& binding = panel.numeric[i];
        if (static_cast<uintptr_t>(binding.upDown) != notification->id) continue;
        auto* upDown = reinterpret_cast<ui::UpDownNotification*>(notification);
        int32_t delta = upDown->delta;
        upDown->delta = -delta;
        // A delta of 1 takes 10 to 9. The difference is formed in int64 so that it cannot overflow
        // before the clamp.
        int64_t value = std::clamp<int64_t>(int64_t{*binding.parameter} - delta, binding.lower, binding.upper);
        setValue(panel, static_cast<int32_t>(value), i, false);
        return 1;
    }
    return 0;
}

}  // namespace kivo
