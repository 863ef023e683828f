#include "kivo/framework/Effect.h"

#include <cstdio>

namespace kivo {

Effect::Effect(std::string effectName, int16_t templateId, int32_t)
    : name(std::move(effectName)), panelDialogId(templateId) {}

Effect::~Effect() = default;

void Effect::destroy(unsigned flags) {
    if (flags & 1u)
        delete this;
    else
        this->~Effect();
}

bool Effect::loadSettings() { return false; }
bool Effect::saveSettings() { return false; }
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
    size_t start = static_cast<size_t>(readPos) <= settings.size() ? static_cast<size_t>(readPos) : settings.size();
    size_t separator = settings.find_first_of(",;", start);
    std::string token = settings.substr(start, separator == std::string::npos ? std::string::npos : separator - start);
    // A token without digits reads as 0.
    unsigned value = 0;
    std::sscanf(token.c_str(), "%u", &value);
    readPos = separator == std::string::npos ? 0 : static_cast<int32_t>(separator + 1);
    return value;
}

uint8_t Effect::readByte() { return static_cast<uint8_t>(readInt()); }

void Effect::writeInt(uint32_t value, bool last) {
    settings += std::to_string(value);
    settings += last ? ';' : ',';
}

void Effect::writeByte(uint8_t value, bool last) { writeInt(value, last); }

int32_t colourPlaneCount(int32_t imageMode, int32_t fallback) {
    static const int32_t planes[] = {1, 1, 3, 3, 4, 3, 3, -1, 1, 3, 1, 3};
    if (imageMode < 0 || imageMode > kModeRGB48 || imageMode == kModeMultichannel) return fallback;
    return planes[imageMode];
}

}  // namespace kivo
