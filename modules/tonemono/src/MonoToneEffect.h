// Highlights White and Lowlights Black: the image reduced to luminance, the
// luminance sieved up to the small and the large area, and the band of
// details between the two written as a black-and-white map into every colour
// plane. Highlights White shows bright details white on black, Lowlights
// Black dark details black on white.
#pragma once

#include "kivo/sieve/AreaPairPanel.h"
#include "kivo/sieve/Tone.h"
#include "kivo/sieve/ToneEffect.h"

namespace kivo::tonemono {

inline constexpr auto kHighlightsWhiteParameters = sieve::toneParameters(sieve::kKindLight, "m=mid-tones, o=white");
inline constexpr auto kLowlightsBlackParameters = sieve::toneParameters(sieve::kKindDark, "m=mid-tones, c=black");
inline constexpr EffectDescription kHighlightsWhite =
    describeEffect("Highlights White", 120, kHighlightsWhiteParameters);
inline constexpr EffectDescription kLowlightsBlack = describeEffect("Lowlights Black", 118, kLowlightsBlackParameters);

// "Filter type": item 0 "Mid-tones" ('m'), item 1 "White" ('o') or "Black" ('c').
inline constexpr KindTable kHighlightsWhiteKinds{"moc", "mo"};
inline constexpr KindTable kLowlightsBlackKinds{"mc", "mc"};
inline constexpr int32_t kLockSlidersCheckBox = 1000;

using BandWriterProc = void (*)(const PixelMap& destination, const uint8_t* pass1, const uint8_t* pass0,
                                int16_t plane);

class MonoToneEffect : public sieve::ToneEffect {
public:
    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;

    // The panel is the tone effects' area pair.
    int initPanel(ui::WindowHandle panelWindow, ui::WParam, ui::LParam) override {
        panel = panelWindow;
        areaPair_.init(panelWindow);
        return 1;
    }
    int onCommand(ui::WParam wParam, ui::LParam) override { return areaPair_.command(wParam); }
    int onNotify(ui::WParam, ui::NotifyHeader* notification) override { return areaPair_.notify(notification); }
    int onHScroll(ui::WParam, ui::WindowHandle trackbar) override {
        areaPair_.hScroll(trackbar);
        return 1;
    }

protected:
    MonoToneEffect(const EffectDescription& description, int32_t width, int32_t height, int32_t flags,
                   BandWriterProc bandWriter, sieve::AreaPairSetup panelSetup)
        : ToneEffect(description, width, height, flags),
          bandWriter_(bandWriter),
          areaPair_(*this, panelSetup) {}

private:
    BandWriterProc bandWriter_;
    sieve::AreaPairPanel areaPair_;
};

class HighlightsWhite : public MonoToneEffect {
public:
    HighlightsWhite(int32_t width, int32_t height, int32_t flags)
        : MonoToneEffect(kHighlightsWhite, width, height, flags, &sieve::writeBrightBand, {kHighlightsWhiteKinds, "White", kLockSlidersCheckBox}) {}
};

class LowlightsBlack : public MonoToneEffect {
public:
    LowlightsBlack(int32_t width, int32_t height, int32_t flags)
        : MonoToneEffect(kLowlightsBlack, width, height, flags, &sieve::writeDarkBand, {kLowlightsBlackKinds, "Black", kLockSlidersCheckBox}) {}
};

}  // namespace kivo::tonemono
