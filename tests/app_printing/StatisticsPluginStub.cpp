// A stand-in for the statistics plug-in: "_Show" appends its mark to the
// file named by ZM_PLUGIN_MARKER, so a test sees which copy ran.
#include <cstdio>
#include <cstdlib>

#ifndef ZM_PLUGIN_NO_ENTRY
extern "C" __attribute__((visibility("default"))) void _Show() {
    const char* path = std::getenv("ZM_PLUGIN_MARKER");
    if (!path) return;
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fputs(ZM_PLUGIN_MARK, file);
        std::fclose(file);
    }
}
#else
extern "C" __attribute__((visibility("default"))) void Show() {}
#endif
