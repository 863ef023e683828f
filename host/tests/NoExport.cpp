// A shared library with the module extension but without AddPlugins.
extern "C" __attribute__((visibility("default"))) int notAModule() { return 0; }
