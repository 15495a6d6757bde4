#pragma once
// Getting the 320 x 200 picture into the window the cheapest way the machine has: a
// GPU renderer scales it when there is real graphics hardware; otherwise it is scaled
// on the CPU straight into the window's own surface, and OpenGL is never loaded (a
// software OpenGL stack costs more than the whole game).

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/picture/png_io.h"
#include "kit/picture/scaler.h"
#include "kit/settings/settings.h"

namespace zk::sdl {

class Presenter {
  public:
    // Makes the window and the way to draw into it; throws std::runtime_error when
    // there can be no window.
    Presenter(const Settings& settings, int width, int height, Uint32 windowFlags);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    SDL_Window* window() const { return window_; }
    // "gpu (opengl)" or "cpu (x11 surface)", for the curious.
    const std::string& description() const { return description_; }

    // Shows a 320 x 200 picture of 0xRRGGBB pixels, of which only the given lines are
    // new since the last show: only their rows are scaled and sent to the display.
    void show(const uint32_t* picture, LineSpan changed = kAllLines);
    // The window's size or contents were lost: the next show paints all of it.
    void invalidate() { full_ = true; }
    // Fills the screen with the window, or gives it back its place and size.
    // How the picture fills the window, from now on.
    void setLook(Scaling scaling, Aspect aspect);
    void setFullscreen(bool on);
    bool fullscreen() const;
    // The picture as the window shows it now, without the black around it.
    RgbImage shownImage(const uint32_t* picture);

  private:
    bool tryGpu(const Settings& settings);
    void showGpu(const uint32_t* picture, LineSpan changed);
    void showCpu(const uint32_t* picture, LineSpan changed);
    void outputSize(int& w, int& h) const;

    Scaling scaling_;
    Aspect aspect_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* page_ = nullptr;   // the 320 x 200 page, drawn with sharp pixels
    SDL_Texture* sharp_ = nullptr;  // the page at whole multiples, smoothed from there
    int sharpWidth_ = 0, sharpHeight_ = 0;
    Scaler scaler_;
    std::vector<uint32_t> converted_;  // for a window surface of another pixel format
    PictureRect lastRect_;
    SDL_Point shownSize_{};  // of the window surface, as much as the window really shows
    const SDL_Surface* lastSurface_ = nullptr;  // a new one holds nothing of the picture
    bool full_ = true;
    // Covering the screen by our own means, where no window manager would; the place
    // and size to go back to.
    bool ownFullscreen_ = false;
    SDL_Rect windowed_{};
    std::string description_;
};

}  // namespace zk::sdl
