// The module's resources: the description and the panel of Simplifier Three.
#include <iterator>

#include "SimplifierThree.h"
#include "kivo/framework/Module.h"
#include "kivo/framework/PanelTemplate.h"

namespace kivo::banded {
namespace {

using namespace panel;

// The three area groups repeat one layout 27 units apart: the trackbar at 16 for Inner stands at
// 43 for Middle and 70 for Outer, so a control moved in one has to move in the others. Their
// control ids are those named in kSimplifierThreeParameters, while the Regions box has no
// parameter and is handled in onCommand.
constexpr DialogItemTemplate kSimplifierThreeItems[] = {
    frame(kSimplifierThree.name, 92),
    groupBox(kInnerGroup, "Inner", {6, 8, 104, 27}),
    trackbar(kInnerTrackbar, {8, 16, 58, 15}),
    edit(kInnerEdit, {67, 17, 28, 13}, kEditStyle),
    upDown(kInnerUpDown, {95, 17, 11, 13}),
    groupBox(kMiddleGroup, "Middle", {6, 35, 104, 27}),
    trackbar(kMiddleTrackbar, {8, 43, 58, 15}),
    edit(kMiddleEdit, {67, 44, 28, 13}, kEditStyle),
    upDown(kMiddleUpDown, {95, 44, 11, 13}),
    groupBox(kOuterGroup, "Outer", {6, 62, 104, 27}),
    trackbar(kOuterTrackbar, {8, 70, 58, 15}),
    edit(kOuterEdit, {67, 71, 28, 13}, kEditStyle),
    upDown(kOuterUpDown, {95, 71, 11, 13}),
    groupBox(kSensitivityGroup, "Sensitivity", {114, 8, 61, 27}),
    dropList(kSensitivityCombo, {118, 17, 53, 70}),
    groupBox(kNoId, "View", {114, 35, 61, 27}),
    checkBox(kRegionsCheckBox, "Regions", {118, 45, 51, 10}, ui::kControlAuto),
};
constexpr DialogTemplate kSimplifierThreePanel = panelTemplate(94, kSimplifierThreeItems);

// Keeps the template's address, so the template needs static storage.
constexpr ResourceEntry kResources[] = {
    effectResource(kSimplifierThree),
    {resources::kTypeDialog, kSimplifierThree.dialogId, &kSimplifierThreePanel},
};

}  // namespace
}  // namespace kivo::banded

// The count comes from the array, so a new entry needs no change here.
KIVO_RESOURCE_TABLE = {std::size(kivo::banded::kResources), kivo::banded::kResources};
