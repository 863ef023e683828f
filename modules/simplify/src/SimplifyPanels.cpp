// The module's resources: the panels of Simplifier One (the main area only)
// and Simplifier Two (both areas).
#include <iterator>

#include "Simplifier.h"
#include "kivo/framework/PanelTemplate.h"

namespace kivo::simplify {
namespace {

constexpr auto kSimplifierOneItems = sieve::simplifierPanelItems("Simplifier One", false);
constexpr auto kSimplifierTwoItems = sieve::simplifierPanelItems("Simplifier Two", true);
constexpr DialogTemplate kSimplifierOnePanel =
    panel::panelTemplate(sieve::kOneAreaPanelHeight, kSimplifierOneItems.data(), kSimplifierOneItems.size());
constexpr DialogTemplate kSimplifierTwoPanel =
    panel::panelTemplate(sieve::kTwoAreaPanelHeight, kSimplifierTwoItems.data(), kSimplifierTwoItems.size());

constexpr ResourceEntry kResources[] = {
    {resources::kTypeDialog, kSimplifierOneTemplate, &kSimplifierOnePanel},
    {resources::kTypeDialog, kSimplifierTwoTemplate, &kSimplifierTwoPanel},
};

}  // namespace
}  // namespace kivo::simplify

KIVO_RESOURCE_TABLE = {std::size(kivo::simplify::kResources), kivo::simplify::kResources};
