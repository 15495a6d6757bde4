#include "hosts/sdl/presenter.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "hosts/sdl/window_manager.h"
#include "kit/run/text.h"

namespace zk::sdl {

namespace {

constexpr int kWidth = kPictureWidth;
constexpr int kHeight = kPictureHeight;
constexpr const char* kTitle = "Kraventolimus Zandork";

// Whether the machine has graphics hardware a GPU renderer could use, found without
// loading any graphics library. Elsewhere than Linux SDL is asked directly.
bool gpuDevicePresent() {
#ifdef __linux__
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
#else
    return true;
#endif
}

// A renderer that draws with OpenGL on the CPU (llvmpipe and the like) is slower than
// our own scaling, and its library alone is larger than the game.
bool softwareOpenGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    const std::string_view name = info.name ? info.name : "";
    if (name.rfind("opengl", 0) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto* text = reinterpret_cast<const char*>(getString(kGlRenderer));
    const std::string_view gl = text ? text : "";
    for (std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (gl.find(soft) != std::string_view::npos) return true;
    return false;
}

}  // namespace

Presenter::Presenter(const Settings& settings, int width, int height, Uint32 windowFlags)
    : scaling_(settings.scaling), aspect_(settings.aspect) {
    // The window surface is drawn by us; SDL must not put it on a renderer of its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, windowFlags);
    if (!window_)
        throw std::runtime_error("cannot open the window: " +
                                 text::printable(SDL_GetError(), text::kShownNameBytes));
    SDL_SetWindowMinimumSize(window_, kWidth, aspect_ == Aspect::Monitor ? 240 : kHeight);

    const bool wantGpu = settings.renderer == Renderer::Gpu ||
                         (settings.renderer == Renderer::Auto && gpuDevicePresent());
    if (wantGpu && tryGpu(settings)) return;

    if (renderer_ || SDL_GetWindowFlags(window_) & SDL_WINDOW_OPENGL) {
        // A renderer was tried and given up: a fresh window, free of its context.
        if (page_) SDL_DestroyTexture(page_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        page_ = nullptr;
        renderer_ = nullptr;
        SDL_DestroyWindow(window_);
        window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, windowFlags);
        if (!window_)
            throw std::runtime_error("cannot open the window: " +
                                     text::printable(SDL_GetError(), text::kShownNameBytes));
        SDL_SetWindowMinimumSize(window_, kWidth, aspect_ == Aspect::Monitor ? 240 : kHeight);
    }
    if (!SDL_GetWindowSurface(window_)) {
        std::string error = text::printable(SDL_GetError(), text::kShownNameBytes);
        SDL_DestroyWindow(window_);
        throw std::runtime_error("cannot draw into the window: " + error);
    }
    description_ = std::string("cpu (") + SDL_GetCurrentVideoDriver() + " surface)";
}

void Presenter::setLook(Scaling scaling, Aspect aspect) {
    scaling_ = scaling;
    aspect_ = aspect;
    SDL_SetWindowMinimumSize(window_, kWidth, aspect_ == Aspect::Monitor ? 240 : kHeight);
    invalidate();
}

bool Presenter::tryGpu(const Settings& settings) {
    // No vertical sync at the exact pace: presenting must never hold up the machine's
    // clock. Locked to the display, the pace is the monitor's, and vsync puts every
    // frame on the screen for the same whole refreshes.
    const Uint32 vsync = settings.displayLocked ? SDL_RENDERER_PRESENTVSYNC : 0;
    renderer_ = SDL_CreateRenderer(window_, -1,
                                   SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!renderer_) return false;
    if (settings.renderer == Renderer::Auto && softwareOpenGl(renderer_)) return false;
    page_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              kWidth, kHeight);
    if (!page_) return false;
    SDL_SetTextureScaleMode(page_, SDL_ScaleModeNearest);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    description_ = std::string("gpu (") + (info.name ? info.name : "?") + ")";
    return true;
}

Presenter::~Presenter() {
    if (sharp_) SDL_DestroyTexture(sharp_);
    if (page_) SDL_DestroyTexture(page_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

bool Presenter::fullscreen() const {
    return ownFullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Presenter::setFullscreen(bool on) {
    full_ = true;
    if (on == fullscreen()) return;
    if (!on) {
        if (ownFullscreen_) {
            ownFullscreen_ = false;
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        } else {
            SDL_SetWindowFullscreen(window_, 0);
        }
        return;
    }
    if (windowManagerDoesFullscreen(window_)) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    // With no window manager to carry out the request, SDL would take the window for
    // the size of the screen while the X server leaves it as it is, and the picture
    // would be laid out for a window it does not have. Without one, the server does
    // as it is asked, and the window simply covers the screen; with nothing to frame
    // it, there is no frame to take off.
    SDL_Rect bounds;
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    if (SDL_GetDisplayBounds(display, &bounds) != 0) return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    ownFullscreen_ = true;
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
}

void Presenter::outputSize(int& w, int& h) const {
    if (renderer_) {
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    } else {
        w = shownSize_.x;
        h = shownSize_.y;
    }
}

void Presenter::show(const uint32_t* picture, LineSpan changed) {
    if (renderer_)
        showGpu(picture, changed);
    else
        showCpu(picture, changed);
}

void Presenter::showCpu(const uint32_t* picture, LineSpan changed) {
    // The surface is made anew when the window changes size; asking for it each time
    // is cheap and always gives the current one.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    if (surface != lastSurface_) full_ = true;
    if (full_) {
        // SDL makes the surface for the size it asked the window to take. Where the
        // request was not carried out (a window manager that keeps the window as it
        // was), the picture goes into the part the window really shows: smaller than
        // meant, but whole.
        shownSize_ = {surface->w, surface->h};
        if (const std::optional<SDL_Point> server = serverWindowSize(window_))
            shownSize_ = {std::min(shownSize_.x, server->x), std::min(shownSize_.y, server->y)};
    }
    const PictureRect rect = pictureRect(shownSize_.x, shownSize_.y, scaling_, aspect_);
    if (!(rect == lastRect_)) full_ = true;
    lastRect_ = rect;
    lastSurface_ = surface;
    if (full_) changed = kAllLines;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (full_)
        SDL_memset4(surface->pixels, 0, static_cast<size_t>(surface->pitch / 4) * surface->h);
    auto* pixels = static_cast<uint8_t*>(surface->pixels) +
                   static_cast<ptrdiff_t>(rect.y) * surface->pitch +
                   static_cast<ptrdiff_t>(rect.x) * surface->format->BytesPerPixel;
    const Uint32 format = surface->format->format;
    LineSpan rows;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        rows = scaler_.scale(picture, rect, reinterpret_cast<uint32_t*>(pixels),
                             static_cast<size_t>(surface->pitch) / sizeof(uint32_t), changed);
    } else {
        converted_.resize(static_cast<size_t>(rect.w) * static_cast<size_t>(rect.h));
        rows =
            scaler_.scale(picture, rect, converted_.data(), static_cast<size_t>(rect.w), changed);
        if (!rows.empty())
            SDL_ConvertPixels(
                rect.w, rows.end - rows.begin, SDL_PIXELFORMAT_RGB888,
                converted_.data() + static_cast<size_t>(rows.begin) * rect.w, rect.w * 4, format,
                pixels + static_cast<ptrdiff_t>(rows.begin) * surface->pitch, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (full_) {
        SDL_UpdateWindowSurface(window_);
    } else if (!rows.empty()) {
        // Only the rows that changed: the rest of the picture and the black around it
        // are on the screen already, and every byte sent costs the X server too.
        const SDL_Rect r{rect.x, rect.y + rows.begin, rect.w, rows.end - rows.begin};
        SDL_UpdateWindowSurfaceRects(window_, &r, 1);
    }
    full_ = false;
}

void Presenter::showGpu(const uint32_t* picture, LineSpan changed) {
    if (full_) changed = kAllLines;
    full_ = false;
    if (!changed.empty()) {
        const SDL_Rect lines{0, changed.begin, kWidth, changed.end - changed.begin};
        SDL_UpdateTexture(page_, &lines, picture + static_cast<size_t>(changed.begin) * kWidth,
                          kWidth * static_cast<int>(sizeof(uint32_t)));
    }
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const PictureRect r = pictureRect(outW, outH, scaling_, aspect_);
    const SDL_Rect dst{r.x, r.y, r.w, r.h};

    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (dst.w > 0 && dst.h > 0) {
        const bool exact = dst.w % kWidth == 0 && dst.h % kHeight == 0;
        if (scaling_ == Scaling::Whole || exact) {
            SDL_RenderCopy(renderer_, page_, nullptr, &dst);
        } else {
            // Lines 1.2 pixels tall cannot all be the same height: blow the page up by
            // whole pixels first, sharp, and only smooth the last small step down.
            int sw = kWidth * std::max(1, (dst.w + kWidth - 1) / kWidth);
            int sh = kHeight * std::max(1, (dst.h + kHeight - 1) / kHeight);
            if (!sharp_ || sw != sharpWidth_ || sh != sharpHeight_) {
                if (sharp_) SDL_DestroyTexture(sharp_);
                sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                           SDL_TEXTUREACCESS_TARGET, sw, sh);
                if (sharp_) SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
                sharpWidth_ = sw;
                sharpHeight_ = sh;
            }
            if (sharp_ && SDL_SetRenderTarget(renderer_, sharp_) == 0) {
                SDL_RenderCopy(renderer_, page_, nullptr, nullptr);
                SDL_SetRenderTarget(renderer_, nullptr);
                SDL_RenderCopy(renderer_, sharp_, nullptr, &dst);
            } else {
                SDL_RenderCopy(renderer_, page_, nullptr, &dst);
            }
        }
    }
    SDL_RenderPresent(renderer_);
}

RgbImage Presenter::shownImage(const uint32_t* picture) {
    int w = 0, h = 0;
    outputSize(w, h);
    const PictureRect rect = pictureRect(w, h, scaling_, aspect_);
    RgbImage image;
    image.width = std::max(rect.w, 1);
    image.height = std::max(rect.h, 1);
    image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0);
    Scaler scaler;  // its own maps: the window's may be for another size
    scaler.scale(picture, PictureRect{0, 0, image.width, image.height}, image.pixels.data(),
                 static_cast<size_t>(image.width));
    return image;
}

}  // namespace zk::sdl
