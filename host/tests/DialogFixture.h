// The filter's dialogs in the real filter library with the real effect
// modules, driven through the windowing layer's automation by a fake host.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeHost.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Window.h"

namespace kivo::testing {

// The open main dialog and its stack window, as a user finds them.
struct OpenDialog {
    ui::WindowHandle main;

    // The top-level window the main dialog owns, or null while it is closed.
    ui::WindowHandle stackWindow() const;
    ui::WindowHandle control(int32_t id) const;
    ui::WindowHandle stackControl(int32_t id) const;
    ui::automation::WindowState state(int32_t id) const;
    std::vector<std::string> currentStack() const;
    std::vector<std::string> available() const;
    // Chooses name in Available Effects and presses the button (Add >> by default).
    bool add(const std::string& name, int32_t button = 0);
    // The effect panels in the main dialog, in the order of their windows'
    // creation, as client rectangles.
    std::vector<ui::Rect> panels() const;
    // The effects whose panels are shown (their frames' captions), top to bottom.
    std::vector<std::string> panelNames() const;
    int32_t height() const;
    std::string caption() const;
    std::string menuText(int32_t item) const;
    // Fires the preview's refresh timer.
    void refresh() const;
};

struct DialogTest : ::testing::Test {
    DialogTest();  // with the real effect modules
    explicit DialogTest(const FakeHost::Install& install);
    ~DialogTest() override;

    // A data file for this host with the Stack text, named "Mine".
    void writeStack(const std::string& stackText);
    // Runs the filter with its dialog; drive gets the open dialog, and the
    // dialog is cancelled when drive leaves it open. Answers the run's result.
    int16_t runDialog(const std::function<void(OpenDialog&)>& drive);

    FakeHost host;
    std::vector<std::string> boxCaptions() const;
};

// Stack entries with the panels' defaults, as the data file keeps them.
inline constexpr const char* kGaussian = "Gaussian Blur,0;";
inline constexpr const char* kUnsharp = "Unsharp Mask,1,0,1;";
inline constexpr const char* kSpreadWhite = "Spread White,0;";

}  // namespace kivo::testing
