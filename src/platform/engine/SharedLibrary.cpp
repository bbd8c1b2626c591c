/*
 * Opens libraries with dlopen, returning failures as text, and resolves their symbols.
 */
#include "platform/engine/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

Result<SharedLibrary> SharedLibrary::Open(const std::string& name) {
    dlerror();
    // RTLD_NOW makes unresolved symbols fail here, not at a later call.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        return Result<SharedLibrary>::Fail("cannot load " + name + ": " +
                                           (reason ? reason : "unknown reason"));
    }
    return SharedLibrary(name, handle);
}

void* SharedLibrary::Find(const char* symbol) const {
    // Where RTLD_DEFAULT is null, dlsym on a null handle would search the whole process.
    return handle ? dlsym(handle, symbol) : nullptr;
}

}  // namespace engine
