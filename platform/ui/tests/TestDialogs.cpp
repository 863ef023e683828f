/*
 * Supplies what the windowing tests share: one log that recordingProcedure fills and commands()
 * filters, and the resources behind openSample. The resource table at the end ties the dialog,
 * menu and cursor to their ids, so that createDialog can be given just kSampleDialogId. The log
 * keeps growing until a caller clears it.
 */
#include "TestDialogs.h"

namespace kivo::ui::testing {

std::vector<Received>& received() {
    static std::vector<Received> log;
    return log;
}

intptr_t recordingProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    received().push_back({window, message, wParam, lParam});
    // The message is already logged when endDialog runs, so the command stands ahead of anything
    // that closing the dialog sends here.
    if (message == kMessageCommand && (lowWord(wParam) == kIdOk || lowWord(wParam) == kIdCancel))
        endDialog(window, lowWord(wParam));
    return 0;
}

WindowHandle openSample(WindowHandle owner) {
    return createDialog(nullptr, kSampleDialogId, owner, recordingProcedure, 0);
}

Commands commands() {
    Commands found;
    for (const Received& each : received())
        if (each.message == kMessageCommand) found.emplace_back(lowWord(each.wParam), highWord(each.wParam));
    return found;
}

namespace {

const MenuItemTemplate kEffectsItems[] = {{kMenuItemToggle, "Hide The Stack Window"}};
const MenuPopupTemplate kPopups[] = {{"Effects", 1, kEffectsItems}};
const MenuTemplate kSampleMenu = {1, kPopups};

const char* const kHandRows[] = {"  ##  ", " #--# ", " #--# ", "  ##  "};
const CursorResource kHand = {6, 4, 3, 1, kHandRows};

const ResourceEntry kEntries[] = {
    {resources::kTypeDialog, kSampleDialogId, &kSampleDialog},
    {resources::kTypeMenu, kSampleMenuId, &kSampleMenu},
    {resources::kTypeCursor, 200, &kHand},
};

}  // namespace

}  // namespace kivo::ui::testing

KIVO_RESOURCE_TABLE = {sizeof(kivo::ui::testing::kEntries) / sizeof(kivo::ui::testing::kEntries[0]),
                       kivo::ui::testing::kEntries};
