// Menus loaded from resources, attached to top-level windows.
#include "kivo/ui/Menu.h"

#include "Core.h"

namespace kivo::ui {

namespace {

// The first item with the id wins. The pointer leads into the menu's own storage, so it must not
// be kept beyond changes to the menu.
Menu::Item* findItem(MenuHandle menu, int32_t itemId) {
    if (!menu) return nullptr;
    for (Menu::Popup& popup : menu->popups)
        for (Menu::Item& item : popup.items)
            if (item.id == itemId) return &item;
    return nullptr;
}

// The window a menu belongs to, to tell the view.
Window* menuOwner(MenuHandle menu) {
    // Callers rule out a null menu first, since null would match any window that has no menu.
    for (auto& [window, record] : core().windows)
        if (record->menu.get() == menu) return window;
    return nullptr;
}

}  // namespace

// Copies the texts out of the template, a null text becoming an empty one. The caller owns the new
// menu until setMenu takes it over or destroyMenu deletes it.
MenuHandle loadMenu(void* library, int32_t id) {
    auto* menuTemplate = static_cast<const MenuTemplate*>(resources::findResource(library, resources::kTypeMenu, id));
    if (!menuTemplate) return nullptr;
    auto* menu = new Menu;
    for (uint32_t p = 0; p < menuTemplate->popupCount; ++p) {
        const MenuPopupTemplate& popupTemplate = menuTemplate->popups[p];
        Menu::Popup popup{popupTemplate.text ? popupTemplate.text : "", {}};
        for (uint32_t i = 0; i < popupTemplate.itemCount; ++i)
            popup.items.push_back({popupTemplate.items[i].id, popupTemplate.items[i].text ? popupTemplate.items[i].text : ""});
        menu->popups.push_back(std::move(popup));
    }
    return menu;
}

void destroyMenu(MenuHandle menu) {
    // An attached menu belongs to its window, which holds it in an owning pointer, so deleting it
    // here would free it twice.
    if (menu && !menuOwner(menu)) delete menu;
}

void setMenu(WindowHandle handle, MenuHandle menu) {
    Window* window = live(handle);
    if (!window || !isTopLevel(*window)) {
        // The call takes over the menu even when it fails, so the caller must not use or destroy
        // it afterwards.
        delete menu;
        return;
    }
    // Measured while the old menu is still in place; after the reset, which deletes that menu, the
    // insets follow the new one.
    Rect client = clientRect(*window);
    window->menu.reset(menu);
    // The client area keeps its size; the window grows or shrinks by the bar.
    Insets insets = nonClientInsets(*window);
    // The top edge stays and the bottom moves: a client height of 300 with insets of 50 and 4
    // makes the window 354 high.
    window->rect.bottom = window->rect.top + client.height() + insets.top + insets.bottom;
    notifyChanged(window, Change::menu);
    notifyChanged(window, Change::geometry);
}

// The window keeps ownership of the menu returned.
MenuHandle getMenu(WindowHandle handle) {
    Window* window = live(handle);
    return window ? window->menu.get() : nullptr;
}

// A menu that is not attached yet is changed silently, as there is no window to report.
bool setMenuItemText(MenuHandle menu, int32_t itemId, const std::string& text) {
    Menu::Item* item = findItem(menu, itemId);
    if (!item) return false;
    item->text = text;
    if (Window* owner = menuOwner(menu)) notifyChanged(owner, Change::menu);
    return true;
}

std::string menuItemText(MenuHandle menu, int32_t itemId) {
    Menu::Item* item = findItem(menu, itemId);
    return item ? item->text : std::string();
}

// Returns copies, so later changes to the menu do not show in the result.
std::vector<MenuPopupInfo> menuPopups(MenuHandle menu) {
    std::vector<MenuPopupInfo> popups;
    if (!menu) return popups;
    for (const Menu::Popup& popup : menu->popups) {
        MenuPopupInfo info{popup.text, {}};
        for (const Menu::Item& item : popup.items) info.items.emplace_back(item.id, item.text);
        popups.push_back(std::move(info));
    }
    return popups;
}

}  // namespace kivo::ui
