// The module's resources: Radial Simplifier's panel is Simplifier One's
// under its own frame caption; Radial Screen and Radial Blur have no
// parameters, and their panels hold only a frame.
#include <iterator>

#include "RadialEffects.h"
#include "kivo/framework/Module.h"
#include "kivo/framework/PanelTemplate.h"

namespace kivo::radial {
namespace {

constexpr int32_t kFrameId = 1000;
constexpr int16_t kFramePanelHeight = 15;

constexpr auto kRadialSimplifierItems = sieve::simplifierPanelItems(kRadialSimplifier.name, false);
constexpr DialogTemplate kRadialSimplifierPanel = panel::panelTemplate(
    sieve::kOneAreaPanelHeight, kRadialSimplifierItems.data(), kRadialSimplifierItems.size());

constexpr DialogItemTemplate kRadialScreenItems[] = {panel::frame(kRadialScreen.name, kFramePanelHeight - 1, kFrameId)};
constexpr DialogTemplate kRadialScreenPanel = panel::panelTemplate(kFramePanelHeight, kRadialScreenItems);
constexpr DialogItemTemplate kRadialBlurItems[] = {panel::frame(kRadialBlur.name, kFramePanelHeight - 1, kFrameId)};
constexpr DialogTemplate kRadialBlurPanel = panel::panelTemplate(kFramePanelHeight, kRadialBlurItems);

constexpr ResourceEntry kResources[] = {
    effectResource(kRadialSimplifier),
    effectResource(kRadialScreen),
    effectResource(kRadialBlur),
    {resources::kTypeDialog, kRadialSimplifier.dialogId, &kRadialSimplifierPanel},
    {resources::kTypeDialog, kRadialScreen.dialogId, &kRadialScreenPanel},
    {resources::kTypeDialog, kRadialBlur.dialogId, &kRadialBlurPanel},
};

}  // namespace
}  // namespace kivo::radial

KIVO_RESOURCE_TABLE = {std::size(kivo::radial::kResources), kivo::radial::kResources};
