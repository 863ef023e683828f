// The effect panels inside the main dialog: one child dialog per effect,
// built from the template in the effect's module, laid out one below the
// other from panelOrigin in Stack order (all mode), or only the panel of the
// selected effect (selected-only mode). The main dialog grows and shrinks by
// exactly the height of the panels it gains and loses, and stays shorter than
// the screen.
#pragma once

#include <cstdint>

#include "kivo/framework/Effect.h"
#include "kivo/ui/Window.h"

namespace kivo::filter {

// Placement of one effect's panel. A panel's stored position (panelX,
// panelY; both -1 when unplaced) is its place in all mode; heights are
// signed changes of the main dialog's height.
int32_t showAt(Effect& effect, ui::Point origin, bool moveNow);
int32_t placeAt(Effect& effect, ui::Point origin, int32_t shift, bool moveNow);
ui::Point bottomLeft(const Effect& effect);
void moveTo(Effect& effect, ui::Point position);
void unplace(Effect& effect);
struct PanelMeasure {
    int32_t height;
    ui::Point position;
};
PanelMeasure measurePanel(const Effect& effect);
// Destroys a shown panel; answers minus its height, or 0.
int32_t hidePanel(Effect& effect);

// The panel window of an effect from its module's template; none when the
// module lacks the template (the effect then takes no room).
void createPanel(Effect& effect);
// The dialog procedure of every panel: routes its messages to the effect.
intptr_t panelProcedure(ui::WindowHandle panel, uint32_t message, ui::WParam wParam, ui::LParam lParam);

// Operations on the Stack's panels, by Stack index.
void growMainDialog(int32_t change);
// Moves every panel and every panel's place down by shift (the preview above
// them grew by as much).
void shiftAllPanels(int32_t shift);
void dropPanel(int32_t index);
int32_t dropPanelAndCloseGap(int32_t index);
void dropAllPanels();
void showSelectedPanel(int32_t index);
void unplaceAll();
// After an effect was put in at index: its panel, or (too tall) the effect
// taken out again with a message; answers whether it stayed.
bool addPanel(int32_t index);
// Every panel; falls back to selected-only mode with a message when the
// Stack is too tall for the screen, answering false.
bool createAllPanels();
// Before the effect at from is moved in front of the effect at to (to may
// be the Stack size: the end).
void movePanels(int32_t from, int32_t to);
// The selection that names the same effect once the effect at from is moved
// in front of the effect at to.
int32_t selectionAfterMove(int32_t selected, int32_t from, int32_t to);
void adjustSelection(int32_t from, int32_t to);
// Removes the effect at index, its panel and its Current Stack item.
void removeEffectAndPanel(int32_t index);
// Switches between all panels and selected-only (menu item 40002).
void setDisplayMode();
// After the dialog has gone: no effect keeps a panel it no longer has.
void forgetPanels();

}  // namespace kivo::filter
