// An effect of one radius: its settings text holds the radius alone, and its
// panel shows it on one row of trackbar, edit and up-down, linearly over
// 0 … 100.
#pragma once

#include <cstdint>

#include "kivo/framework/ParameterPanelEffect.h"

namespace kivo {

// The controls of a panel's radius row.
struct RadiusRow {
    int32_t trackbar, edit, upDown;
};

class RadiusEffect : public ParameterPanelEffect {
public:
    // Settings text: radius.
    bool loadSettings() override;
    bool saveSettings() override;

    int32_t radius = 0;
    int32_t radiusMinimum = 0;
    int32_t radiusMaximum = 100;

protected:
    RadiusEffect(const char* effectName, int16_t templateId, int32_t flags, RadiusRow row);
};

}  // namespace kivo
