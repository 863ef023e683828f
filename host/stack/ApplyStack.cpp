/*
 * Runs the effects of a Stack one after another over a single buffer, and judges beforehand
 * whether there is memory for them. checkMemory collects the effect names and hands them with the
 * image size to estimateStackMemory, which takes its figures from a small rule table. The need is
 * then held against the host's space first and the machine's memory second. Nothing here changes
 * the globals or the Stack; the caller acts on the decision.
 */
#include "stack/ApplyStack.h"

#include <strings.h>

#include "kivo/ui/MessageBox.h"
#include "stack/EffectStack.h"

namespace kivo::filter {

int16_t applyStack(FilterRecord* record, PixelMap& map, const std::vector<Effect*>& effects) {
    for (Effect* effect : effects) {
        // The map is both source and destination, so each effect works on what the one before it
        // left. After a non-zero result, changes already made to the map are not undone here.
        int16_t result = effect->process(record, &map, &map, false, nullptr, 0);
        if (result != 0) return result;
    }
    return 0;
}

namespace {

// Estimate rules, tried in order; a rule fits when an effect's name begins
// with one of its names, regardless of case.
struct MemoryRule {
    std::vector<const char*> names;
    uint64_t perPixel;       // bytes per pixel
    uint64_t perPixelPlane;  // bytes per pixel and plane
    uint64_t fixed;
};

const std::vector<MemoryRule>& memoryRules() {
    static const std::vector<MemoryRule> rules = {
        {{"Simplifier One", "Radial Simplifier"}, 19, 2, 16},
        {{"Simplifier Two", "Simplifier HSV"}, 21, 2, 16},
        {{"Simplifier Three"}, 31, 2, 16},
        {{"Blur", "Blur More", "Emboss", "Edges Colour", "Edges Mono", "Radial Blur", "Unsharp Mask",
          "Directional Blur", "Gaussian Blur", "Spread Black", "Spread White", "Edge Detect Colour",
          "Edge Detect Mono"},
         0, 3, 0},
    };
    return rules;
}

bool beginsWithIgnoringCase(const std::string& text, const char* prefix) {
    size_t length = std::char_traits<char>::length(prefix);
    // Only the beginning counts: "blur more" fits the prefix "Blur", but "Gaussian Blur" does not
    // and needs its own place in the table.
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

bool ruleFits(const MemoryRule& rule, const std::vector<std::string>& effectNames) {
    for (const std::string& name : effectNames)
        for (const char* prefix : rule.names)
            if (beginsWithIgnoringCase(name, prefix)) return true;
    return false;
}

constexpr const char* kSlowWarningText =
    "This Stack requires more memory for optimum performance\nand at the current image size it may run slowly.";

}  // namespace

uint64_t estimateStackMemory(const std::vector<std::string>& effectNames, uint64_t width, uint64_t height,
                             uint64_t planes) {
    const uint64_t pixels = width * height;
    // The first rule that fits any effect decides for the whole Stack; needs are not added up. For
    // 1000 × 1000 pixels and 3 planes, "Simplifier One" gives 19,000,000 + 6,000,000 + 16 =
    // 25,000,016 bytes, and a Stack that fits no rule gives 6,000,000.
    for (const MemoryRule& rule : memoryRules())
        if (ruleFits(rule, effectNames)) return rule.perPixel * pixels + rule.perPixelPlane * pixels * planes + rule.fixed;
    return 2 * pixels * planes;
}

MemoryDecision checkMemory(const FilterGlobals& globals, const FilterRecord& record, ui::WindowHandle owner,
                           const system::PhysicalMemory& memory) {
    if (!globals.memoryWarnings) return MemoryDecision::apply;
    std::vector<std::string> names;
    if (globals.stack)
        for (const Effect* effect : globals.stack->effects) names.push_back(effect->name);
    // Each factor is at most 65535 after its cast, so the 64-bit products of the estimate cannot
    // overflow.
    const uint64_t need = estimateStackMemory(names, static_cast<uint16_t>(record.imageSize.h),
                                              static_cast<uint16_t>(record.imageSize.v),
                                              static_cast<uint16_t>(record.planes));
    const bool signedAs8BIM = record.hostSig == KIVO_HOST_SIGNATURE_8BIM;
    const uint64_t hostSpace = globals.hostMaxSpace > 0 ? static_cast<uint64_t>(globals.hostMaxSpace) : 0;

    if (signedAs8BIM && need > hostSpace) {
        const uint64_t shortfall = need - hostSpace;
        // The branch guarantees need > hostSpace, so need is never zero here. A need of 300
        // against 200 gives (10000 + 299) / 300 = 34 percent.
        const uint64_t percent = (shortfall * 100 + need - 1) / need;  // rounded up
        ui::messageBox(owner,
                       "You are about to run out of memory\nand lose your current Stack settings.\nReduce the "
                       "image size by about " +
                           std::to_string(percent) +
                           " % or\nincrease the memory allocated to the application.",
                       "Kivo Out of Memory Warning", ui::kButtonsOk | ui::kIconWarning);
        return MemoryDecision::stay;
    }

    const uint64_t missing = need > memory.available ? need - memory.available : 0;
    // Being short is tolerated up to a quarter of the total. With a total of 8000 and 1000
    // available, a need of 3000 passes silently and 3001 asks the user.
    if (memory.total / 4 < missing) {
        std::string text = kSlowWarningText;
        text += signedAs8BIM ? "\n\nIf possible increase the memory allocated to the application.\n\n\tContinue with "
                                "current Stack?"
                              : "\n\n\tContinue with current Stack?";
        switch (ui::messageBox(owner, text, "Kivo Memory Warning", ui::kButtonsYesNoCancel | ui::kIconWarning)) {
        case ui::kAnswerYes: return MemoryDecision::apply;
        case ui::kAnswerNo: return MemoryDecision::cancelRun;
        // Any answer but Yes or No leaves the user in the dialog.
        default: return MemoryDecision::stay;
        }
    }
    return MemoryDecision::apply;
}

}  // namespace kivo::filter
