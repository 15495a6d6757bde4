#include "hosts/sdl/quiet_sound_library.h"

#include <dlfcn.h>

namespace zk::sdl {

namespace {

// As libasound's snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

extern "C" void keepAlsaErrorsQuiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quietSoundLibrary() {
    // Never closed: the handler must stay set for as long as SDL uses the library, and a
    // close would drop a library that SDL has not loaded yet, handler and all.
    void* library = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!library) return;
    if (auto set =
            reinterpret_cast<AlsaSetErrorHandler>(::dlsym(library, "snd_lib_error_set_handler")))
        set(keepAlsaErrorsQuiet);
}

}  // namespace zk::sdl
