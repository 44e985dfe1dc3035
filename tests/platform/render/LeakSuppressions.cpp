// Fontconfig keeps its configuration and font caches for the whole process
// and never frees them; the leak checker of sanitizer builds is told so here
// rather than failing every run that lays out a label.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
