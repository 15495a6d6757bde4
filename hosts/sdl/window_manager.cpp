#include "hosts/sdl/window_manager.h"

#include <SDL_syswm.h>

#include <optional>

namespace zk::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// Xlib is SDL's to load: its functions are taken from the library SDL has loaded
// already, so the game needs no X library of its own to build or start.
struct Xlib {
    decltype(&XInternAtom) internAtom = nullptr;
    decltype(&XGetWindowProperty) getWindowProperty = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XSetErrorHandler) setErrorHandler = nullptr;
    decltype(&XSync) sync = nullptr;
    decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
};

template <typename F>
bool load(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(SDL_LoadFunction(library, name));
    return function != nullptr;
}

std::optional<Xlib> loadXlib() {
    void* library = SDL_LoadObject("libX11.so.6");
    if (!library) return std::nullopt;
    Xlib x;
    if (!load(library, "XInternAtom", x.internAtom) ||
        !load(library, "XGetWindowProperty", x.getWindowProperty) ||
        !load(library, "XFree", x.free) || !load(library, "XSetErrorHandler", x.setErrorHandler) ||
        !load(library, "XSync", x.sync) ||
        !load(library, "XGetWindowAttributes", x.getWindowAttributes))
        return std::nullopt;
    // The library stays loaded for SDL anyway; the functions stay good.
    return x;
}

const Xlib* xlib() {
    static const std::optional<Xlib> x = loadXlib();
    return x ? &*x : nullptr;
}

// The X display and window of an SDL window on X.
bool x11Window(SDL_Window* window, Display*& display, Window& xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return true;
}

int ignoreError(Display* /*display*/, XErrorEvent* /*error*/) {
    return 0;
}

// The one window a window's _NET_SUPPORTING_WM_CHECK names, if it has one.
std::optional<Window> checkWindow(const Xlib& x, Display* display, Window of, Atom check) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<Window> named;
    if (x.getWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                            &after, &data) == Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        named = *reinterpret_cast<const Window*>(data);
    if (data) x.free(data);
    return named;
}

bool supportsFullscreen(const Xlib& x, Display* display, Window root) {
    const Atom supported = x.internAtom(display, "_NET_SUPPORTED", False);
    const Atom fullscreen = x.internAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (x.getWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format,
                            &count, &after, &data) == Success &&
        data && type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == fullscreen;
    }
    if (data) x.free(data);
    return found;
}

}  // namespace

bool windowManagerDoesFullscreen(SDL_Window* window) {
    const Xlib* x = xlib();
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x || !x11Window(window, display, xwindow)) return true;
    const Window root = RootWindow(display, DefaultScreen(display));
    // A running window manager names a window of its own on the root, and that window
    // names itself: a name left on the root by one that has gone names nothing, or a
    // window that is no more, whose error is not the game's to die of.
    const Atom check = x->internAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const std::optional<Window> named = checkWindow(*x, display, root, check);
    if (!named) return false;
    x->sync(display, False);
    auto* previous = x->setErrorHandler(ignoreError);
    const std::optional<Window> itself = checkWindow(*x, display, *named, check);
    x->sync(display, False);
    x->setErrorHandler(previous);
    return itself == named && supportsFullscreen(*x, display, root);
}

std::optional<SDL_Point> serverWindowSize(SDL_Window* window) {
    const Xlib* x = xlib();
    Display* display = nullptr;
    Window xwindow = 0;
    XWindowAttributes attributes{};
    if (!x || !x11Window(window, display, xwindow) ||
        x->getWindowAttributes(display, xwindow, &attributes) == 0)
        return std::nullopt;
    return SDL_Point{attributes.width, attributes.height};
}

#else

bool windowManagerDoesFullscreen(SDL_Window* /*window*/) {
    return true;
}

std::optional<SDL_Point> serverWindowSize(SDL_Window* /*window*/) {
    return std::nullopt;
}

#endif

}  // namespace zk::sdl
