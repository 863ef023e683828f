// filterhost: the host program that stands in for an image editor.
#include "cli/Commands.h"

int main(int argc, char** argv) { return kivo::hostapp::filterhostMain(argc, argv); }
