// The module's resources: the descriptions of Highlights White and
// Lowlights Black, and their panels, the area pair with Lock Sliders beside the small area, under each
// effect's frame caption.
#include <array>
#include <iterator>

#include "MonoToneEffect.h"
#include "kivo/framework/Module.h"
#include "kivo/sieve/AreaPairPanel.h"

namespace kivo::tonemono {
namespace {

constexpr int16_t kPanelHeight = 67;
constexpr std::array<DialogItemTemplate, 1> kLockSliders = {panel::checkBox(
    kLockSlidersCheckBox, "Lock Sliders", {118, 43, 51, 13}, ui::kControlAuto | ui::kControlTextLeft)};

constexpr auto kLowlightsBlackItems = sieve::areaPairPanelItems(kLowlightsBlack.name, kPanelHeight - 1, kLockSliders);
constexpr auto kHighlightsWhiteItems = sieve::areaPairPanelItems("Highights White", kPanelHeight - 1, kLockSliders);
constexpr DialogTemplate kLowlightsBlackPanel =
    panel::panelTemplate(kPanelHeight, kLowlightsBlackItems.data(), kLowlightsBlackItems.size());
constexpr DialogTemplate kHighlightsWhitePanel =
    panel::panelTemplate(kPanelHeight, kHighlightsWhiteItems.data(), kHighlightsWhiteItems.size());

constexpr ResourceEntry kResources[] = {
    effectResource(kHighlightsWhite),
    effectResource(kLowlightsBlack),
    {resources::kTypeDialog, kLowlightsBlack.dialogId, &kLowlightsBlackPanel},
    {resources::kTypeDialog, kHighlightsWhite.dialogId, &kHighlightsWhitePanel},
};

}  // namespace
}  // namespace kivo::tonemono

KIVO_RESOURCE_TABLE = {std::size(kivo::tonemono::kResources), kivo::tonemono::kResources};
