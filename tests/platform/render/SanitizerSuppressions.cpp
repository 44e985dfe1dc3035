// What the sanitizers are told about the font and SVG libraries.
//
// Fontconfig keeps its configuration and font caches for the whole process
// and never frees them. Pango starts fontconfig on a thread of its own and
// waits for it with glib's futex-based locks, which the thread sanitizer
// cannot see in these uninstrumented libraries; our own calls into them are
// serialised by one lock (detail/RasterLock.h). Mesa's software rasteriser
// (llvmpipe) keeps worker threads of its own, likewise uninstrumented.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" const char* __tsan_default_suppressions() {
    return "race:libfontconfig.so\n"
           "race:libglib-2.0.so\n"
           "race:libpango-1.0.so\n"
           "race:libpangoft2-1.0.so\n"
           "race:libpangocairo-1.0.so\n"
           "race:libharfbuzz.so\n"
           "race:libcairo.so\n"
           "race:swrast_dri.so\n"
           "race:libEGL_mesa.so\n"
           "race:libglapi.so\n";
}
