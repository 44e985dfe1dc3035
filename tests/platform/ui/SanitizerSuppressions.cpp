// Fontconfig keeps its configuration and font caches for the whole process
// and never frees them; the label tests rasterise text through it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
