// The panel viewer: one effect's panel inside a plain dialog, so that every
// panel can be looked at before the filter's main dialog exists.
//
// The effect comes from the modules folder beside the filter and its panel
// from that module's template. With a display the dialog is a real window
// (closed by the user, or written to png once drawn when it is given);
// without one the panel is drawn headless into png.
#pragma once

#include <optional>
#include <string>

namespace kivo::filterhost {

// Shows the panel of the effect named effectName (in any case) of the
// modules beside plugin; answers the exit status.
int showPanel(const std::string& plugin, const std::string& effectName, const std::optional<std::string>& png);

}  // namespace kivo::filterhost
