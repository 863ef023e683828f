// The module's resources: the description of Highlights Colour and its panel, the area pair
// with Lock Sliders, and below it the threshold and the gain, each a
// trackbar with a read-only edit that shows its value.
#include <array>
#include <iterator>

#include "HighlightsColour.h"
#include "kivo/framework/Module.h"
#include "kivo/sieve/AreaPairPanel.h"

namespace kivo::tonetint {
namespace {

using namespace panel;

constexpr int16_t kPanelHeight = 94;
constexpr std::array<DialogItemTemplate, 7> kOwnItems = {{
    checkBox(kLockSlidersCheckBox, "Lock Sliders", {117, 46, 52, 9}, ui::kControlAuto | ui::kControlTextLeft),
    groupBox(kThresholdGroup, "Threshold", {6, 62, 82, 27}),
    trackbar(kThresholdTrackbar, {7, 71, 58, 15}),
    edit(kThresholdEdit, {68, 72, 16, 12}, kShownEditStyle),
    groupBox(kGainGroup, "Gain", {91, 62, 84, 27}, ui::kControlTextLeft),
    trackbar(kGainTrackbar, {93, 70, 58, 15}),
    edit(kGainEdit, {155, 72, 15, 12}, kShownEditStyle),
}};

constexpr auto kHighlightsColourItems = sieve::areaPairPanelItems(kHighlightsColour.name, kPanelHeight - 2, kOwnItems);
constexpr DialogTemplate kHighlightsColourPanel =
    panelTemplate(kPanelHeight, kHighlightsColourItems.data(), kHighlightsColourItems.size());

constexpr ResourceEntry kResources[] = {
    effectResource(kHighlightsColour),
    {resources::kTypeDialog, kHighlightsColour.dialogId, &kHighlightsColourPanel},
};

}  // namespace
}  // namespace kivo::tonetint

KIVO_RESOURCE_TABLE = {std::size(kivo::tonetint::kResources), kivo::tonetint::kResources};
