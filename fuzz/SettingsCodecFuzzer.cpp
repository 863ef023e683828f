// The settings codec: reads from any settings text and any read position stay
// inside the text, land just past a separator or wrap to 0, agree between
// readInt and readByte, and the values read write out to a text that reads
// back to the same values.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kivo/framework/Effect.h"
#include "support/Check.h"

namespace {

// Gives the test public access to the codec methods of Effect through the using declarations;
// process is a stub, as no image is involved here.
class Codec : public kivo::Effect {
public:
    static constexpr EffectDescription kDescription{"Codec", 0, 0, nullptr};
    Codec() : Effect(kDescription, 0) {}
    using Effect::readByte;
    using Effect::readInt;
    using Effect::writeByte;
    using Effect::writeInt;
    int16_t process(FilterRecord*, PixelMap*, PixelMap*, bool, const kivo::PreviewInfo*, int32_t) override { return 0; }
};

bool isSeparator(char c) { return c == ',' || c == ';'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The provider takes numbers from the end of the input and the string from what is left, so
    // the settings text must be consumed last. Once the input runs out, a ranged number is its
    // minimum, so there is always at least one read.
    FuzzedDataProvider input(data, size);
    const int reads = input.ConsumeIntegralInRange(1, 40);
    const bool fromAnyPosition = input.ConsumeBool();
    const int32_t startPos = input.ConsumeIntegral<int32_t>();

    Codec reader;
    reader.setSettings(input.ConsumeRemainingBytesAsString());
    // May be negative or far past the end of the text; the first read has to cope with it.
    if (fromAnyPosition) reader.readPos = startPos;
    const std::string text = reader.settings;

    std::vector<uint32_t> values;
    for (int i = 0; i < reads; ++i) {
        // A fresh reader starts each time from the position reader has now, so this must run
        // before readInt moves it on.
        Codec byteReader;
        byteReader.settings = text;
        byteReader.readPos = reader.readPos;
        const uint8_t byte = byteReader.readByte();

        const uint32_t value = reader.readInt();
        // The cast keeps the low 8 bits, so a value of 300 must read as the byte 44.
        KIVO_FUZZ_CHECK(byte == static_cast<uint8_t>(value));
        KIVO_FUZZ_CHECK(byteReader.readPos == reader.readPos);
        KIVO_FUZZ_CHECK(reader.readPos >= 0 && static_cast<size_t>(reader.readPos) <= text.size());
        // The range check above comes first because it keeps this index inside text. Position 3 in
        // "12;5," passes, since text[2] is a separator.
        KIVO_FUZZ_CHECK(reader.readPos == 0 || isSeparator(text[reader.readPos - 1]));
        values.push_back(value);
    }
    KIVO_FUZZ_CHECK(reader.settings == text);

    Codec writer;
    for (size_t i = 0; i < values.size(); ++i) {
        const bool last = i + 1 == values.size();
        // Mixes both writers in one text: for 7, 7, 300 the first goes through writeByte, the
        // second through writeInt for its odd index, and the third through writeInt for its size.
        if (values[i] <= UINT8_MAX && i % 2 == 0)
            writer.writeByte(static_cast<uint8_t>(values[i]), last);
        else
            writer.writeInt(values[i], last);
    }
    Codec rereader;
    rereader.setSettings(writer.settings);
    for (uint32_t value : values) KIVO_FUZZ_CHECK(rereader.readInt() == value);
    // Ending exactly at the size shows that the text holds nothing beyond the written values.
    KIVO_FUZZ_CHECK(static_cast<size_t>(rereader.readPos) == writer.settings.size());
    return 0;
}
