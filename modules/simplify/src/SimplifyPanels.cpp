// The module's resources: the descriptions of its effects, and the panels of
// Simplifier One (the main area only) and Simplifier Two (both areas).
#include <iterator>

#include "Simplifier.h"
#include "kivo/framework/Module.h"
#include "kivo/framework/PanelTemplate.h"

namespace kivo::simplify {
namespace {

constexpr auto kSimplifierOneItems = sieve::simplifierPanelItems(kSimplifierOne.name, false);
constexpr auto kSimplifierTwoItems = sieve::simplifierPanelItems(kSimplifierTwo.name, true);
constexpr DialogTemplate kSimplifierOnePanel =
    panel::panelTemplate(sieve::kOneAreaPanelHeight, kSimplifierOneItems.data(), kSimplifierOneItems.size());
constexpr DialogTemplate kSimplifierTwoPanel =
    panel::panelTemplate(sieve::kTwoAreaPanelHeight, kSimplifierTwoItems.data(), kSimplifierTwoItems.size());

constexpr ResourceEntry kResources[] = {
    effectResource(kSimplifierTwo),
    effectResource(kSimplifierOne),
    {resources::kTypeDialog, kSimplifierOne.dialogId, &kSimplifierOnePanel},
    {resources::kTypeDialog, kSimplifierTwo.dialogId, &kSimplifierTwoPanel},
};

}  // namespace
}  // namespace kivo::simplify

KIVO_RESOURCE_TABLE = {std::size(kivo::simplify::kResources), kivo::simplify::kResources};
