// An effect whose panel is nothing but parameter bindings: the panel
// operations hand every message to the parameter controls. The concrete
// effect binds its fields in its constructor and fills `controls` from them
// (bindDescribedControls).
#pragma once

#include "kivo/framework/Effect.h"
#include "kivo/framework/ParameterControls.h"

namespace kivo {

class ParameterPanelEffect : public Effect {
public:
    int initPanel(ui::WindowHandle panelWindow, ui::WParam, ui::LParam) override {
        panel = panelWindow;
        initParameterPanel(controls, panelWindow);
        return 1;
    }
    int onCommand(ui::WParam wParam, ui::LParam lParam) override { return parameterCommand(controls, wParam, lParam); }
    int onNotify(ui::WParam wParam, ui::NotifyHeader* notification) override {
        return parameterNotify(controls, wParam, notification);
    }
    int onHScroll(ui::WParam wParam, ui::WindowHandle trackbar) override {
        return parameterHScroll(controls, wParam, trackbar);
    }

protected:
    ParameterPanelEffect(const EffectDescription& description, int32_t flags) : Effect(description, flags) {}
    // The bindings point into the object itself.
    ParameterPanelEffect(const ParameterPanelEffect&) = delete;
    ParameterPanelEffect& operator=(const ParameterPanelEffect&) = delete;

    ParameterPanel controls;
};

}  // namespace kivo
