// filterhost: the host program that stands in for an image editor.
#include <string_view>

#include "cli/Commands.h"
#include "effects/EffectList.h"
#include "panel/PanelViewer.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == kivo::hostapp::kPanelCommand)
        return kivo::hostapp::panelViewerMain(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == kivo::hostapp::kEffectsCommand)
        return kivo::hostapp::effectListMain(argc, argv);
    return kivo::hostapp::filterhostMain(argc, argv);
}
