// The module's resources: the descriptions and the panels of Gaussian Blur (one radius) and
// Directional Blur (a horizontal and a vertical radius).
#include "SmoothingPanels.h"

#include <iterator>

#include "DirectionalBlur.h"
#include "GaussianBlur.h"
#include "kivo/framework/Module.h"
#include "kivo/framework/PanelTemplate.h"

namespace kivo {
namespace {

using namespace panel;

// Rectangles are left, top, width and height. The row has no overlaps: the edit field ends at 137
// + 22 = 159, where the up-down begins.
constexpr DialogItemTemplate kGaussianItems[] = {
    frame(kGaussianBlur.name, 27),
    trackbar(kRadiusTrackbar, {7, 8, 129, 15}),
    edit(kRadiusEdit, {137, 9, 22, 13}, kEditStyle),
    upDown(kRadiusUpDown, {159, 9, 11, 13}),
};
constexpr DialogTemplate kGaussianPanel = panelTemplate(29, kGaussianItems);

// The vertical row repeats the horizontal one 27 units lower: the groups start at 7 and 34, the
// trackbars at 14 and 41, the edit fields at 16 and 43.
constexpr DialogItemTemplate kDirectionalItems[] = {
    frame(kDirectionalBlur.name, 64),
    groupBox(kHorizontalGroup, "                       Horizontal                    ", {6, 7, 170, 27}),
    trackbar(kRadiusTrackbar, {7, 14, 129, 16}),
    edit(kRadiusEdit, {137, 16, 22, 13}, kEditStyle),
    upDown(kRadiusUpDown, {159, 16, 11, 13}),
    groupBox(kVerticalGroup, "                         Vertical                     ", {6, 34, 170, 27},
             ui::kControlTransparent),
    trackbar(kVerticalTrackbar, {7, 41, 129, 16}),
    edit(kVerticalEdit, {137, 43, 22, 13}, kEditStyle | ui::kControlDigitsOnly),
    upDown(kVerticalUpDown, {159, 43, 11, 13}),
};
constexpr DialogTemplate kDirectionalPanel = panelTemplate(65, kDirectionalItems);

// Each panel is filed under the dialogId of its effect's description, so the two must come from
// the same constant.
constexpr ResourceEntry kResources[] = {
    effectResource(kDirectionalBlur),
    effectResource(kGaussianBlur),
    {resources::kTypeDialog, kGaussianBlur.dialogId, &kGaussianPanel},
    {resources::kTypeDialog, kDirectionalBlur.dialogId, &kDirectionalPanel},
};

}  // namespace
}  // namespace kivo

// Stands outside the namespaces, hence the qualified names; the unnamed namespace is still
// reachable within this source.
KIVO_RESOURCE_TABLE = {std::size(kivo::kResources), kivo::kResources};
