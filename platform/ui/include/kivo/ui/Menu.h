// Menus: a bar of popups of command items whose texts change at run time.
// Choosing an item sends its window the command message with the item's id,
// notification code 0 and lParam 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kivo/ui/Window.h"

namespace kivo::ui {

struct Menu;
using MenuHandle = Menu*;

// The menu resource (library, id) as a new menu, or null when missing. A
// menu not attached to a window is freed with destroyMenu.
KIVO_UI_API MenuHandle loadMenu(void* library, int32_t id);
KIVO_UI_API void destroyMenu(MenuHandle menu);
// Attaches a menu to a top-level window (replacing and freeing its menu);
// a dialog whose template names a menu gets it this way.
KIVO_UI_API void setMenu(WindowHandle window, MenuHandle menu);
KIVO_UI_API MenuHandle getMenu(WindowHandle window);

KIVO_UI_API bool setMenuItemText(MenuHandle menu, int32_t itemId, const std::string& text);
KIVO_UI_API std::string menuItemText(MenuHandle menu, int32_t itemId);

struct MenuPopupInfo {
    std::string text;
    std::vector<std::pair<int32_t, std::string>> items;  // id, text
};
KIVO_UI_API std::vector<MenuPopupInfo> menuPopups(MenuHandle menu);

}  // namespace kivo::ui
