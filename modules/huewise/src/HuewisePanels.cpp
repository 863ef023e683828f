// The module's resources: the panel of Simplifier HSV, Simplifier Two's
// panel under its own frame caption.
#include <iterator>

#include "SimplifierHSV.h"
#include "kivo/framework/PanelTemplate.h"

namespace kivo::huewise {
namespace {

constexpr auto kSimplifierHsvItems = sieve::simplifierPanelItems("Simplifier HSV", true);
constexpr DialogTemplate kSimplifierHsvPanel =
    panel::panelTemplate(sieve::kTwoAreaPanelHeight, kSimplifierHsvItems.data(), kSimplifierHsvItems.size());

constexpr ResourceEntry kResources[] = {{resources::kTypeDialog, kSimplifierHsvTemplate, &kSimplifierHsvPanel}};

}  // namespace
}  // namespace kivo::huewise

KIVO_RESOURCE_TABLE = {std::size(kivo::huewise::kResources), kivo::huewise::kResources};
