// Under the address sanitizer: the system's software OpenGL driver keeps a few allocations until the
// process ends and unloads itself before the leak check, which then cannot name them. Keeping the
// driver loaded lets the check name them, and the suppressions below leave the driver's own memory
// out of the report (our code's leaks are still reported).
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libLLVM-15.so\n";
}

namespace {
struct KeepDriverLoaded {
    KeepDriverLoaded() {
        for (const char* lib :
             {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
    }
} keepDriverLoaded;
}  // namespace
#endif
