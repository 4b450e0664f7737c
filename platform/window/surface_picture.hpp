// The program's own scale into the window surface, which SDL hands to the X
// server as shared memory: only the window pixels that show a change are
// computed and sent.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "common/pc/screen_frame.hpp"
#include "platform/window/picture_scaler.hpp"
#include "platform/window/window_picture.hpp"

namespace platform {

class SurfacePicture final : public WindowPicture {
  public:
    explicit SurfacePicture(SDL_Window* window) : window_(window) {}
    ~SurfacePicture() override;
    SurfacePicture(const SurfacePicture&) = delete;
    SurfacePicture& operator=(const SurfacePicture&) = delete;

    void draw(const pc::ScreenFrame& frame, bool whole) override;

  private:
    bool prepare(SDL_Surface* surface, int picture_width_px);

    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;  // the window's, as last seen
    int surface_width_ = 0;
    int surface_height_ = 0;
    // For a window surface whose pixels are not 32 bits of 8-bit channels:
    // scaled into here, then converted by SDL's blit.
    SDL_Surface* shadow_ = nullptr;
    pc::PictureRect area_{};
    int picture_width_px_ = 0;
    bool drawn_ = false;
    PictureScaler scaler_;
    std::array<std::uint32_t, 256> colours_{};
    std::vector<SDL_Rect> rects_;
};

}  // namespace platform
