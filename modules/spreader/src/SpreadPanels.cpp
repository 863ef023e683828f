// The module's resources: the descriptions and the panels of Spread White
// and Spread Black, one radius row under each effect's frame caption.
#include "SpreadPanels.h"

#include <array>
#include <iterator>

#include "SpreadEffects.h"
#include "kivo/framework/Module.h"
#include "kivo/framework/PanelTemplate.h"

namespace kivo {
namespace {

// The frame is made 2 units shorter than this, so a change here moves the frame's lower edge as
// well.
constexpr int16_t kPanelHeight = 29;

// Both panels use the same control ids, which works because each is a dialog of its own.
constexpr std::array<DialogItemTemplate, 4> radiusPanelItems(const char* frameCaption) {
    using namespace panel;
    return {{
        frame(frameCaption, kPanelHeight - 2),
        trackbar(kRadiusTrackbar, {7, 8, 129, 15}),
        edit(kRadiusEdit, {137, 9, 22, 13}, kEditStyle),
        upDown(kRadiusUpDown, {159, 9, 11, 13}),
    }};
}

// These arrays need static storage: the constant templates below are built from pointers to their
// elements.
constexpr auto kSpreadWhiteItems = radiusPanelItems(kSpreadWhite.name);
constexpr auto kSpreadBlackItems = radiusPanelItems(kSpreadBlack.name);
constexpr DialogTemplate kSpreadWhitePanel =
    panel::panelTemplate(kPanelHeight, kSpreadWhiteItems.data(), kSpreadWhiteItems.size());
constexpr DialogTemplate kSpreadBlackPanel =
    panel::panelTemplate(kPanelHeight, kSpreadBlackItems.data(), kSpreadBlackItems.size());

// Dialog ids come from the effect descriptions, so an effect and its panel cannot drift apart.
constexpr ResourceEntry kResources[] = {
    effectResource(kSpreadBlack),
    effectResource(kSpreadWhite),
    {resources::kTypeDialog, kSpreadWhite.dialogId, &kSpreadWhitePanel},
    {resources::kTypeDialog, kSpreadBlack.dialogId, &kSpreadBlackPanel},
};

}  // namespace
}  // namespace kivo

// The count follows the array, so a new row needs no second edit.
KIVO_RESOURCE_TABLE = {std::size(kivo::kResources), kivo::kResources};
