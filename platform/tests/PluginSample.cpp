// A loadable library for the module loader's tests.
extern "C" __attribute__((visibility("default"))) int PluginSampleAnswer() { return 42; }
