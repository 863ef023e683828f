// The panel viewer: one effect's panel inside a plain dialog, so that every
// panel can be looked at before the filter's main dialog exists.
//
//   filterhost panel --plugin FILE.8bf "EFFECT NAME" [--png OUT]
//
// The effect comes from the modules folder beside FILE.8bf and its panel
// from that module's template. With a display the dialog is a real window
// (closed by the user, or written to OUT once drawn when --png is given);
// without one the panel is drawn headless into OUT.
#pragma once

namespace kivo::filterhost {

inline constexpr const char* kPanelCommand = "panel";

// Runs the command line whose first argument is kPanelCommand; answers the
// exit status.
int panelViewerMain(int argc, char** argv);

}  // namespace kivo::filterhost
