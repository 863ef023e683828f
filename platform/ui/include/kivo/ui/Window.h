// Basic types of the windowing layer: window handles, message parameters
// and the header of a notification record.
#pragma once

#include <cstdint>

namespace kivo::ui {

struct Window;
using WindowHandle = Window*;
using WParam = uintptr_t;
using LParam = intptr_t;

// Header of every notification record sent with a notify message.
struct NotifyHeader {
    WindowHandle from;
    uintptr_t id;
    int32_t code;
};

}  // namespace kivo::ui

#define KIVO_UI_API __attribute__((visibility("default")))
