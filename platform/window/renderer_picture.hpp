// A GPU's renderer: the changed parts of the picture go into a texture of its
// own size; the GPU scales it by a whole multiple without smoothing, then
// smoothly down to the 4:3 area, which leaves even pixels with only the
// straddling window row or column mixed.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "common/pc/screen_frame.hpp"
#include "platform/window/window_picture.hpp"

namespace platform {

class RendererPicture final : public WindowPicture {
  public:
    // Takes `renderer` over.
    explicit RendererPicture(SDL_Renderer* renderer);
    ~RendererPicture() override;
    RendererPicture(const RendererPicture&) = delete;
    RendererPicture& operator=(const RendererPicture&) = delete;

    void draw(const pc::ScreenFrame& frame, bool whole) override;

  private:
    bool prepare_textures(int picture_width_px, const SDL_Rect& area, bool& recreated);
    void convert(const pc::ScreenFrame& frame, const pc::PictureRect& part);

    SDL_Renderer* renderer_;
    SDL_Texture* picture_ = nullptr;   // the screen at its own size
    SDL_Texture* upscaled_ = nullptr;  // a whole multiple of it, at least the area
    int picture_width_px_ = 0;
    int upscaled_width_px_ = 0;
    int upscaled_height_px_ = 0;
    bool missed_changes_ = false;
};

}  // namespace platform
