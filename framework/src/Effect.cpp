/*
 * Holds what effects share: binding their fields to a description, turning those fields into
 * settings text and back, and default answers to panel messages. bindParameters fixes the order of
 * the parameters, and loadSettings and saveSettings both follow it, so the text is purely
 * positional. Reading moves readPos through settings, while writing appends to settings.
 */
#include "kivo/framework/Effect.h"

#include <stdexcept>

#include "kivo/stacktext/StackText.h"

namespace kivo {

Effect::Effect(const EffectDescription& description, int32_t)
    : name(description.name), panelDialogId(description.dialogId), description_(&description) {}

// May be called more than once: each call continues with the first description not yet bound.
// Fields and descriptions are kept by pointer, so they have to stay in place as long as the effect
// uses them.
void Effect::bindParameters(std::initializer_list<ParameterField> fields, int32_t filterArea) {
    for (const ParameterField& field : fields) {
        if (parameters_.size() >= description_->parameterCount)
            throw std::logic_error(name + ": more fields than described parameters");
        const ParameterDescription& parameter = description_->parameters[parameters_.size()];
        const bool number = parameter.codec == ParameterCodec::number;
        if (number ? !field.number : !field.byte) throw std::logic_error(name + ": " + parameter.name + " field type");
        const int32_t value = resources::parameterDefault(parameter, filterArea);
        if (number)
            *field.number = value;
        else
            *field.byte = static_cast<uint8_t>(value);
        parameters_.push_back({&parameter, field, parameter.lower, resources::parameterUpper(parameter, filterArea)});
    }
}

Effect::~Effect() = default;

void Effect::destroy(unsigned flags) {
    // Without bit 0 the object is destroyed in place and its storage stays with the caller, as
    // placement new needs.
    if (flags & 1u)
        delete this;
    else
        this->~Effect();
}

bool Effect::loadSettings() {
    for (const BoundParameter& parameter : parameters_) {
        if (parameter.field.number)
            *parameter.field.number = static_cast<int32_t>(readInt());
        else
            *parameter.field.byte = readByte();
    }
    return !parameters_.empty();
}

bool Effect::saveSettings() {
    for (size_t i = 0; i < parameters_.size(); ++i) {
        // The last value is closed with a semicolon instead of a comma, as in 108,7,307;
        const bool last = i + 1 == parameters_.size();
        const ParameterField& field = parameters_[i].field;
        if (field.number)
            writeInt(static_cast<uint32_t>(*field.number), last);
        else
            writeByte(*field.byte, last);
    }
    return !parameters_.empty();
}
bool Effect::reservedSlot4() { return false; }

int Effect::initPanel(ui::WindowHandle panelWindow, ui::WParam, ui::LParam) {
    panel = panelWindow;
    return 1;
}

int Effect::onCommand(ui::WParam, ui::LParam) { return 0; }
int Effect::onNotify(ui::WParam, ui::NotifyHeader*) { return 0; }
int Effect::onHScroll(ui::WParam, ui::WindowHandle) { return 0; }
int Effect::reservedSlot9(int, int) { return 0; }
int16_t Effect::dialogId() { return panelDialogId; }

uint32_t Effect::readInt() {
    const stacktext::Value value = stacktext::nextValue(settings, static_cast<size_t>(readPos));
    readPos = static_cast<int32_t>(value.next);
    return stacktext::tokenNumber(value.token);
}

uint8_t Effect::readByte() { return static_cast<uint8_t>(readInt()); }

void Effect::writeInt(uint32_t value, bool last) { resources::appendSettingsValue(settings, value, last); }

void Effect::writeByte(uint8_t value, bool last) { writeInt(value, last); }

int32_t colourPlaneCount(int32_t imageMode, int32_t fallback) {
    // One entry per mode from 0 to kModeRGB48. The -1 stands at multichannel, which returns the
    // fallback before the lookup.
    static const int32_t planes[] = {1, 1, 3, 3, 4, 3, 3, -1, 1, 3, 1, 3};
    if (imageMode < 0 || imageMode > kModeRGB48 || imageMode == kModeMultichannel) return fallback;
    return planes[imageMode];
}

}  // namespace kivo
