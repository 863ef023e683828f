// The contract between the filter and its effect modules.
//
// A module exports AddPlugins, which hands the filter the module's PluginList:
// one PluginEntry (name and factory) per effect. A factory creates an Effect;
// the filter owns it, drives it through the virtual operations below and
// destroys it only through destroy(1), so the module that allocated it frees
// it. Filter and modules share one C++ runtime and heap: std::string and
// Effect objects cross the boundary.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "kivo/pluginapi/PluginApi.h"
#include "kivo/resources/Resources.h"
#include "kivo/ui/Messages.h"
#include "kivo/ui/Window.h"

namespace kivo {

// Geometry of the dialog's preview, handed to process only when previewing.
struct PreviewInfo {
    Rect16 imageBounds;  // 0, 0, image rows, image columns
    Rect16 visible;      // the part shown, in image coordinates
    Rect16 scaled;       // visible times scale, in preview-buffer coordinates
    double scale;        // preview pixels per image pixel
};

// The field of an effect that holds a described parameter: an int32 for the
// number codec, a byte for the byte codec.
struct ParameterField {
    ParameterField(int32_t& value) : number(&value) {}
    ParameterField(uint8_t& value) : byte(&value) {}
    int32_t* number = nullptr;
    uint8_t* byte = nullptr;
};

// A described parameter bound to its field, its bounds resolved for the
// effect's filter area.
struct BoundParameter {
    const ParameterDescription* description;
    ParameterField field;
    int32_t lower, upper;
};

class Effect {
public:
    // Virtual operations in their fixed slot order.
    // Slot 0: destroys the effect; bit 0 of flags also frees the object.
    virtual void destroy(unsigned flags);
    // Slot 1: reads the parameters from settings, from readPos on: by
    // default the bound parameters in their order (false when there are none).
    virtual bool loadSettings();
    // Slot 2: appends the parameters to settings; the default as slot 1.
    virtual bool saveSettings();
    // Slot 3: applies the effect; 0 or an error code.
    virtual int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                            const PreviewInfo* previewInfo, int32_t reserved) = 0;
    // Slot 4: never called.
    virtual bool reservedSlot4();
    // Slots 5 to 8: the panel's messages.
    virtual int initPanel(ui::WindowHandle panelWindow, ui::WParam wParam, ui::LParam lParam);
    virtual int onCommand(ui::WParam wParam, ui::LParam lParam);
    virtual int onNotify(ui::WParam wParam, ui::NotifyHeader* notification);
    virtual int onHScroll(ui::WParam wParam, ui::WindowHandle trackbar);
    // Slot 9: never called.
    virtual int reservedSlot9(int first, int second);
    // Slot 10: resource id of the panel's dialog template in the module.
    virtual int16_t dialogId();

    // Operations the filter uses on every effect.
    void setSettings(const std::string& text) {
        settings = text;
        readPos = 0;
    }
    void clearSettings() { settings.clear(); }
    std::string getName() const { return name; }
    // The effect's entry in the Stack text: name "," settings, or name ";".
    std::string entryText() const { return settings.empty() ? name + ";" : name + "," + settings; }
    const EffectDescription& description() const { return *description_; }
    const std::vector<BoundParameter>& parameters() const { return parameters_; }

    // Base state, in declaration order.
    bool saveNeeded = true;
    std::string name;
    std::string settings;
    int32_t readPos = 0;
    int32_t panelShown = 0;
    int32_t panelX = -1;
    int32_t panelY = -1;
    int16_t panelDialogId;  // the template id dialogId() answers
    ui::WindowHandle panel = nullptr;

protected:
    // The name and the template id are the description's.
    Effect(const EffectDescription& description, int32_t flags);
    // Last in the virtual table, after the fixed slots; reached through destroy.
    virtual ~Effect();

    // Binds the next described parameters, in settings order, to the fields
    // that hold them, and sets each field to its default; filterArea (width
    // × height) resolves the bounds and defaults given as shares of it.
    // Throws std::logic_error when a field does not match its codec or the
    // description has no more parameters.
    void bindParameters(std::initializer_list<ParameterField> fields, int32_t filterArea);

    // Settings text codec: decimal values, each followed by "," or, for the
    // last, ";". A read takes the text from readPos to the next separator;
    // when none remains it takes the rest and readPos returns to 0.
    uint32_t readInt();
    uint8_t readByte();
    void writeInt(uint32_t value, bool last);
    void writeByte(uint8_t value, bool last);

private:
    const EffectDescription* description_;
    std::vector<BoundParameter> parameters_;
};

// Hands one message of the effect's panel to its handler: command, notify or
// horizontal scroll. Answers false, answer untouched, for any other message.
inline bool answerPanelMessage(Effect& effect, uint32_t message, ui::WParam wParam, ui::LParam lParam, int* answer) {
    switch (message) {
    case ui::kMessageCommand: *answer = effect.onCommand(wParam, lParam); break;
    case ui::kMessageNotify: *answer = effect.onNotify(wParam, reinterpret_cast<ui::NotifyHeader*>(lParam)); break;
    case ui::kMessageHScroll: *answer = effect.onHScroll(wParam, reinterpret_cast<ui::WindowHandle>(lParam)); break;
    default: return false;
    }
    return true;
}

// An effect's description over its parameters, in settings order.
template <size_t N>
constexpr EffectDescription describeEffect(const char* name, int16_t dialogId,
                                           const std::array<ParameterDescription, N>& parameters) {
    return {name, dialogId, static_cast<uint32_t>(N), parameters.data()};
}

// Creates an effect for a filter area of width × height; flags is always 0.
// Answers null when the effect cannot be created.
using EffectFactory = Effect* (*)(int32_t width, int32_t height, int32_t flags);

struct PluginEntry {
    std::string name;
    EffectFactory factory;
};

using PluginList = std::vector<PluginEntry>;

// Colour planes of an image mode (leading planes of each pixel to process);
// fallback for multichannel and unknown modes. 0 refuses the image.
int32_t colourPlaneCount(int32_t imageMode, int32_t fallback);

}  // namespace kivo

// The module export: stores the address of the module's PluginList in *out and
// answers the number of entries.
extern "C" {
typedef int32_t (*AddPluginsProc)(const kivo::PluginList** out);
}
inline constexpr const char* kAddPluginsExport = "AddPlugins";
// Where a filter finds its modules: every file of this pattern in the folder
// of this name beside the filter's library.
inline constexpr const char* kModulesFolderName = "KivoPlgs";
inline constexpr const char* kModulePattern = "*.plug";
