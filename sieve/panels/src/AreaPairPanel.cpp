/*
 * Keeps two stored areas and a kind letter of effect_ in step with their controls. command, notify
 * and hScroll turn typing, up-down clicks and thumb moves into setArea or setKind, which store the
 * parameter first and then correct a control that disagrees. Writing an edit raises its change
 * notification, which comes back through command; that round trip schedules the refresh and ends
 * because the value is already stored. init has to run first, since it sets the window in which
 * item looks up the controls. With the lock on, thumb moves go through moveLocked instead.
 */
#include "kivo/sieve/AreaPairPanel.h"

#include <algorithm>

#include "kivo/framework/ParameterControls.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Messages.h"

namespace kivo::sieve {

namespace {

constexpr AreaBinding kAreaBindings[] = {kLargeAreaBinding, kSmallAreaBinding};

constexpr const char* kMidTonesItem = "Mid-tones";

}  // namespace

ui::WindowHandle AreaPairPanel::item(int32_t id) const { return ui::getDialogItem(window_, id); }

const ParameterDescription& AreaPairPanel::controls(AreaBinding binding) const {
    return *effect_.parameters()[binding == kLargeAreaBinding ? kAreaParameter : kSmallAreaParameter].description;
}

int32_t& AreaPairPanel::stored(AreaBinding binding) const {
    return binding == kLargeAreaBinding ? effect_.area : effect_.smallArea;
}

// A thumb at position 0 reads as area 0, and areaToPosition puts an area of 1 there too; only the
// edit tells the two apart.
int32_t AreaPairPanel::thumbArea(int32_t trackbarId) const {
    ui::WindowHandle trackbar = item(trackbarId);
    return positionToArea(ui::trackbarPosition(trackbar), ui::trackbarMinimum(trackbar), ui::trackbarMaximum(trackbar),
                          effect_.maxArea);
}

// force serves init: it skips the early exit and writes both controls whatever they show. The
// stored value can differ from the one passed: with areas 500 and 80, a large area of 50 is stored
// as 80, and the edit that still reads 50 is rewritten to 80.
void AreaPairPanel::setArea(int32_t value, AreaBinding binding, bool force) {
    int32_t& parameter = stored(binding);
    if (!force && value == parameter) return;
    parameter = storedArea(value, binding, effect_.area, effect_.smallArea);
    const ParameterDescription& row = controls(binding);
    // A thumb that already reads as the stored area is left alone, so a drag is not pulled to a
    // recomputed position.
    if (force || thumbArea(row.trackbar) != parameter) {
        ui::WindowHandle trackbar = item(row.trackbar);
        ui::setTrackbarPosition(trackbar,
                                areaToPosition(parameter, parameter, ui::trackbarMinimum(trackbar),
                                               ui::trackbarMaximum(trackbar), effect_.maxArea),
                                true);
    }
    if (force || editValue(window_, row.edit, 0, effect_.maxArea) != parameter)
        setEditText(window_, row.edit, parameter);
}

void AreaPairPanel::setKind(uint8_t letter) {
    if (letter == effect_.kind) return;
    effect_.kind = letter;
    ui::WindowHandle combo = item(kFilterTypeCombo);
    if (letterOfItem(setup_.kinds, ui::comboSelection(combo)) != letter)
        ui::comboSetSelection(combo, itemOfLetter(setup_.kinds, letter));
}

void AreaPairPanel::init(ui::WindowHandle window) {
    window_ = window;
    for (AreaBinding binding : kAreaBindings) {
        ui::setEditNumeric(item(controls(binding).edit), false);
        // setArea places the thumbs by this range, so the range has to be set first.
        ui::setTrackbarRange(item(controls(binding).trackbar), kToneSliderMinimum, kToneSliderMaximum, true);
    }
    ui::comboAddString(item(kFilterTypeCombo), kMidTonesItem);
    ui::comboAddString(item(kFilterTypeCombo), setup_.secondKindItem);
    setArea(effect_.area, kLargeAreaBinding, true);
    setArea(effect_.smallArea, kSmallAreaBinding, true);
    ui::comboSetSelection(item(kFilterTypeCombo), itemOfLetter(setup_.kinds, effect_.kind));
}

// Locking keeps the distance between the thumbs; the edits and up-downs
// are disabled while it holds.
void AreaPairPanel::applyLock() {
    const int32_t state = ui::isDialogButtonChecked(window_, setup_.lockCheckBox);
    // A state other than checked or unchecked leaves the lock as it was.
    if (state != ui::kChecked && state != ui::kUnchecked) return;
    locked_ = state == ui::kChecked;
    lockOffset_ = 0;
    if (locked_) {
        // The distance is kept in slider positions, not in areas: thumbs at 70 and 40 give 30.
        lockOffset_ = ui::trackbarPosition(item(kLargeCutOffTrackbar)) - ui::trackbarPosition(item(kSmallCutOffTrackbar));
        if (effect_.area < effect_.smallArea) lockOffset_ = -lockOffset_;
    }
    for (AreaBinding binding : kAreaBindings) {
        ui::enableWindow(item(controls(binding).edit), !locked_);
        ui::enableWindow(item(controls(binding).upDown), !locked_);
    }
}

int AreaPairPanel::command(ui::WParam wParam) {
    const int32_t id = ui::lowWord(wParam);
    const uint16_t code = ui::highWord(wParam);
    const bool refreshing = code == ui::kEditChanged || code == ui::kEditAboutToShow;
    for (AreaBinding binding : kAreaBindings) {
        if (controls(binding).edit != id) continue;
        if (refreshing) {
            setArea(editValue(window_, id, 0, effect_.maxArea), binding, false);
            scheduleRefresh(ui::getParent(window_), kRefreshDelay);
        }
        return 0;
    }
    if (id == kFilterTypeCombo) {
        if (code == ui::kComboSelectionChanged) {
            setKind(letterOfItem(setup_.kinds, ui::comboSelection(item(kFilterTypeCombo))));
            scheduleRefresh(ui::getParent(window_), kRefreshDelay);
        }
        return 0;
    }
    if (id == setup_.lockCheckBox) {
        applyLock();
        return 0;
    }
    return 1;
}

int AreaPairPanel::notify(ui::NotifyHeader* notification) {
    if (!notification || notification->code != ui::kUpDownDeltaPosition) return 1;
    for (AreaBinding binding : kAreaBindings) {
        if (static_cast<uintptr_t>(controls(binding).upDown) != notification->id) continue;
        auto* upDown = reinterpret_cast<ui::UpDownNotification*>(notification);
        const int32_t delta = upDown->delta;
        upDown->delta = -delta;
        // The area moves against the reported delta: 40 with a delta of -1 becomes 41. The 64-bit
        // difference lets a huge delta be clamped rather than overflow.
        const int64_t value = std::clamp<int64_t>(int64_t{stored(binding)} - delta, 0, effect_.maxArea);
        setArea(static_cast<int32_t>(value), binding, false);
    }
    return 1;
}

bool AreaPairPanel::hScroll(ui::WindowHandle trackbar) {
    const int32_t id = ui::getControlId(trackbar);
    for (AreaBinding binding : kAreaBindings) {
        if (controls(binding).trackbar != id) continue;
        if (locked_)
            moveLocked(id);
        else
            setArea(thumbArea(id), binding, false);
        return true;
    }
    return false;
}

// The moved thumb takes the other along at the lock's distance, both held
// within the range. The areas reach the parameters through their edits'
// change notifications; the edit of the area that grows goes first when
// the pair moves up, so that the small area is never checked against a
// large area it has already passed.
void AreaPairPanel::moveLocked(int32_t trackbarId) {
    ui::WindowHandle large = item(kLargeCutOffTrackbar), small = item(kSmallCutOffTrackbar);
    int32_t p = 0, q = 0;
    if (trackbarId == kLargeCutOffTrackbar) {
        p = ui::trackbarPosition(large);
        q = p - lockOffset_;
        // On a range of 0 to 100 with a distance of 30, a large thumb at 20 would put the small
        // one at -10; the pair stops at 30 and 0 instead.
        if (q < ui::trackbarMinimum(small)) {
            q = ui::trackbarMinimum(large);
            p = q + lockOffset_;
        }
    } else {
        q = ui::trackbarPosition(small);
        p = q + lockOffset_;
        // On the same range, a small thumb at 80 would put the large one at 110; the pair stops at
        // 100 and 70.
        if (p > ui::trackbarMaximum(large)) {
            p = ui::trackbarMaximum(large);
            q = p - lockOffset_;
        }
    }
    ui::setTrackbarPosition(small, q, true);
    ui::setTrackbarPosition(large, p, true);
    // Both areas are read before either edit is written, because the change notifications can move
    // a thumb through setArea.
    const int32_t smallValue = thumbArea(kSmallCutOffTrackbar), largeValue = thumbArea(kLargeCutOffTrackbar);
    // Going from 100 and 50 up to 300 and 150, writing the small edit first would cut 150 to 100.
    // On the way back down, writing the large edit first would raise 100 to the old small area of
    // 150.
    if (largeValue > effect_.area) {
        setEditText(window_, kLargeCutOffEdit, largeValue);
        setEditText(window_, kSmallCutOffEdit, smallValue);
    } else {
        setEditText(window_, kSmallCutOffEdit, smallValue);
        setEditText(window_, kLargeCutOffEdit, largeValue);
    }
}

}  // namespace kivo::sieve
