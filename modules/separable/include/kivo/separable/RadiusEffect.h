// An effect of one radius: its settings text holds the radius alone, and its
// panel shows it on one row of trackbar, edit and up-down, linearly over
// 0 … 100.
#pragma once

#include <array>
#include <cstdint>

#include "kivo/framework/ParameterPanelEffect.h"

namespace kivo {

// The one parameter, on the panel's radius row.
constexpr std::array<ParameterDescription, 1> radiusParameters(const char* meaning, int32_t trackbar, int32_t edit,
                                                               int32_t upDown) {
    return {{{.name = "radius", .meaning = meaning, .codec = ParameterCodec::number, .lower = 0, .upper = 100,
              .control = ParameterControl::slider, .mapping = SliderMapping::linear, .trackbar = trackbar,
              .edit = edit, .upDown = upDown}}};
}

class RadiusEffect : public ParameterPanelEffect {
public:
    int32_t radius;

protected:
    RadiusEffect(const EffectDescription& description, int32_t flags);
};

}  // namespace kivo
