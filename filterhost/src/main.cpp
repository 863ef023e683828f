// filterhost: the host program that stands in for an image editor.
#include <string_view>

#include "cli/Commands.h"
#include "effects/EffectList.h"
#include "panel/PanelViewer.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == kivo::filterhost::kPanelCommand)
        return kivo::filterhost::panelViewerMain(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == kivo::filterhost::kEffectsCommand)
        return kivo::filterhost::effectListMain(argc, argv);
    return kivo::filterhost::filterhostMain(argc, argv);
}
