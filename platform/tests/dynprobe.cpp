// Exported with C linkage so the library-loading test can find it by name.
extern "C" int ProbeAnswer() { return 42; }
