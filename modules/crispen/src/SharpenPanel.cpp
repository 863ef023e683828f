// The module's resources: the description and the panel of Unsharp Mask.
#include "SharpenPanel.h"

#include <iterator>

#include "SharpenEffect.h"
#include "kivo/framework/Module.h"
#include "kivo/framework/PanelTemplate.h"

namespace kivo {
namespace {

using namespace panel;

// The three number fields share this style, so a change here reaches the contrast, radius and
// threshold edits alike.
constexpr uint32_t kDigitsEditStyle = kEditStyle | ui::kControlDigitsOnly;
constexpr uint32_t kRowGroupStyle = ui::kControlCentred | ui::kControlTransparent;

// Rectangles are x, y, width, height. In every row the trackbar ends at 7 + 129 = 136, the edit
// runs from 137 to 159 and the up-down begins right there, so resizing one means moving its
// neighbours. The last box ends at 58 + 25 = 83, inside the frame's height of 87.
constexpr DialogItemTemplate kSharpenItems[] = {
    frame(kUnsharpMask.name, 87),
    groupBox(kContrastGroup, " Contrast ", {6, 6, 170, 24}, ui::kControlCentred),
    trackbar(kContrastTrackbar, {7, 13, 129, 16}),
    edit(kContrastEdit, {137, 13, 22, 13}, kDigitsEditStyle),
    upDown(kContrastUpDown, {159, 13, 11, 13}),
    groupBox(kRadiusGroup, "Radius", {6, 32, 170, 24}, kRowGroupStyle),
    trackbar(kRadiusTrackbar, {7, 39, 129, 16}),
    edit(kRadiusEdit, {137, 40, 22, 13}, kDigitsEditStyle),
    upDown(kRadiusUpDown, {159, 40, 11, 13}),
    groupBox(kThresholdGroup, " Threshold ", {6, 58, 170, 25}, kRowGroupStyle),
    trackbar(kThresholdTrackbar, {7, 65, 129, 16}),
    edit(kThresholdEdit, {137, 66, 22, 13}, kDigitsEditStyle),
    upDown(kThresholdUpDown, {159, 66, 11, 13}),
};
constexpr DialogTemplate kSharpenPanel = panelTemplate(89, kSharpenItems);

// The panel is filed under the dialog id taken from the effect's description, so both entries
// follow a change of that id.
constexpr ResourceEntry kResources[] = {
    effectResource(kUnsharpMask),
    {resources::kTypeDialog, kUnsharpMask.dialogId, &kSharpenPanel},
};

}  // namespace
}  // namespace kivo

KIVO_RESOURCE_TABLE = {std::size(kivo::kResources), kivo::kResources};
