// The module's resources: the description of Simplifier HSV and its panel,
// Simplifier Two's under its own frame caption.
#include <iterator>

#include "SimplifierHSV.h"
#include "kivo/framework/Module.h"
#include "kivo/framework/PanelTemplate.h"

namespace kivo::huewise {
namespace {

constexpr auto kSimplifierHsvItems = sieve::simplifierPanelItems(kSimplifierHsv.name, true);
constexpr DialogTemplate kSimplifierHsvPanel =
    panel::panelTemplate(sieve::kTwoAreaPanelHeight, kSimplifierHsvItems.data(), kSimplifierHsvItems.size());

constexpr ResourceEntry kResources[] = {
    effectResource(kSimplifierHsv),
    {resources::kTypeDialog, kSimplifierHsv.dialogId, &kSimplifierHsvPanel},
};

}  // namespace
}  // namespace kivo::huewise

KIVO_RESOURCE_TABLE = {std::size(kivo::huewise::kResources), kivo::huewise::kResources};
