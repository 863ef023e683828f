// A module of two effects, "Sound Effect" and "Damaged Effect", whose
// description table is damaged as KIVO_DAMAGE_ID says (one build a damage):
//
//   1 lower above upper   a parameter's lower bound above its upper bound
//   2 default outside     a default beyond the upper bound
//   3 empty name          a parameter without a name
//   4 count beyond array  a parameter count far beyond its array
//   5 huge table count    a table count far beyond its entries (the whole module is damaged)
//
// A host must leave the damaged effect out with a message naming the module,
// and keep the sound one; with a damaged table, leave the module out.
#include <array>
#include <cstdint>

#include "kivo/framework/Module.h"

namespace kivo {
namespace {

constexpr std::array<ParameterDescription, 1> kSoundParameters = {{
    {.name = "amount", .meaning = "how much", .lower = 0, .upper = 10, .defaultValue = 5},
}};

constexpr std::array<ParameterDescription, 1> kDamagedParameters = {{
    {.name = KIVO_DAMAGE_ID == 3 ? "" : "amount", .meaning = "how much", .lower = KIVO_DAMAGE_ID == 1 ? 10 : 0,
     .upper = KIVO_DAMAGE_ID == 1 ? 2 : 10, .defaultValue = KIVO_DAMAGE_ID == 2 ? 50 : 5},
}};

constexpr EffectDescription kSound = describeEffect("Sound Effect", 1, kSoundParameters);
constexpr EffectDescription kDamaged{"Damaged Effect", 2, KIVO_DAMAGE_ID == 4 ? 100000000u : 1u,
                                     kDamagedParameters.data()};

template <const EffectDescription& kDescription>
class Unchanged : public Effect {
public:
    Unchanged(int32_t width, int32_t height, int32_t flags) : Effect(kDescription, flags) {
        bindParameters({amount_}, width * height);
    }
    int16_t process(FilterRecord*, PixelMap*, PixelMap*, bool, const PreviewInfo*, int32_t) override { return 0; }

private:
    int32_t amount_ = 0;
};

constexpr ResourceEntry kResources[] = {effectResource(kSound), effectResource(kDamaged)};

}  // namespace

void registerEffects() {
    registerEffect(kSound, createEffect<Unchanged<kSound>>);
    registerEffect(kDamaged, createEffect<Unchanged<kDamaged>>);
}

}  // namespace kivo

KIVO_RESOURCE_TABLE = {KIVO_DAMAGE_ID == 5 ? 0x7fffffffu : 2u, kivo::kResources};
