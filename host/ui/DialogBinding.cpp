/*
 * Holds the one binding shared by the filter's dialogs and gives short ways to the run behind it.
 * The accessors follow the run pointer without a check, so they may be called only while a dialog
 * is serving a run.
 */
#include "ui/DialogBinding.h"

#include "kivo/ui/MessageBox.h"
#include "stack/EffectStack.h"

namespace kivo::filter {

DialogBinding& dialogBinding() {
    static DialogBinding binding;
    return binding;
}

FilterGlobals& dialogGlobals() { return *dialogBinding().run->globals; }
FilterRecord& dialogRecord() { return *dialogBinding().run->record; }

std::vector<Effect*>& stackEffects() { return dialogGlobals().stack->effects; }

int32_t stackSize() { return static_cast<int32_t>(stackEffects().size()); }

Effect* effectAt(int32_t index) {
    return index >= 0 && index < stackSize() ? stackEffects()[static_cast<size_t>(index)] : nullptr;
}

std::map<ui::WindowHandle, Effect*>& panelMap() {
    static std::map<ui::WindowHandle, Effect*> map;
    return map;
}

int messageBoxBeside(ui::WindowHandle owner, ui::WindowHandle other, const std::string& text,
                     const std::string& caption, unsigned style) {
    // The call answers whether the window was disabled already. In that case it is left so
    // afterwards, and nested boxes do not enable it too early.
    const bool wasDisabled = ui::enableWindow(other, false);
    const int answer = ui::messageBox(owner, text, caption, style);
    if (!wasDisabled) ui::enableWindow(other, true);
    return answer;
}

}  // namespace kivo::filter
