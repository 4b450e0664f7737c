#include "platform/window/renderer_picture.hpp"

#include <algorithm>

#include "common/pc/palette.hpp"
#include "platform/window/picture_scaler.hpp"

namespace platform {

RendererPicture::RendererPicture(SDL_Renderer* renderer) : renderer_(renderer) {}

RendererPicture::~RendererPicture() {
    if (upscaled_ != nullptr) {
        SDL_DestroyTexture(upscaled_);
    }
    if (picture_ != nullptr) {
        SDL_DestroyTexture(picture_);
    }
    SDL_DestroyRenderer(renderer_);
}

bool RendererPicture::prepare_textures(int picture_width_px, const SDL_Rect& area,
                                       bool& recreated) {
    if (picture_ == nullptr || picture_width_px != picture_width_px_) {
        if (picture_ != nullptr) {
            SDL_DestroyTexture(picture_);
        }
        picture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              picture_width_px, pc::ScreenMemory::height_px);
        picture_width_px_ = picture_width_px;
        recreated = true;
        if (picture_ == nullptr) {
            return false;
        }
        SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    }
    const int factor_x = std::max(1, (area.w + picture_width_px - 1) / picture_width_px);
    const int factor_y =
        std::max(1, (area.h + pc::ScreenMemory::height_px - 1) / pc::ScreenMemory::height_px);
    const int width = picture_width_px * factor_x;
    const int height = pc::ScreenMemory::height_px * factor_y;
    if (upscaled_ == nullptr || width != upscaled_width_px_ || height != upscaled_height_px_) {
        if (upscaled_ != nullptr) {
            SDL_DestroyTexture(upscaled_);
        }
        upscaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      width, height);
        upscaled_width_px_ = width;
        upscaled_height_px_ = height;
        if (upscaled_ == nullptr) {
            return false;
        }
        SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
    }
    return true;
}

// The texture's pixels are the palette's ARGB words.
void RendererPicture::convert(const pc::ScreenFrame& frame, const pc::PictureRect& part) {
    const std::array<std::uint32_t, 256>& colours = pc::palette_argb();
    const SDL_Rect rect = sdl_rect(part, 0, 0);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_, &rect, &pixels, &pitch) != 0) {
        return;
    }
    for (int y = part.top; y < part.bottom; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(
            static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y - part.top) * pitch);
        const std::uint8_t* source = &frame.indices[static_cast<std::size_t>(y) * frame.width_px];
        for (int x = part.left; x < part.right; ++x) {
            line[x - part.left] = colours[source[x]];
        }
    }
    SDL_UnlockTexture(picture_);
}

void RendererPicture::draw(const pc::ScreenFrame& frame, bool whole) {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const SDL_Rect area = sdl_rect(picture_area(width, height), 0, 0);
    bool recreated = false;
    if (area.w <= 0 || area.h <= 0 || !prepare_textures(frame.width_px, area, recreated)) {
        // Changes not converted now leave the texture behind the picture.
        missed_changes_ = missed_changes_ || !frame.changes.empty();
        return;
    }
    if (frame.changes.empty() && !whole && !recreated && !missed_changes_) {
        return;
    }
    // The texture keeps the picture: only the changes are converted, unless
    // the texture is new or missed some.
    if (recreated || missed_changes_) {
        missed_changes_ = false;
        convert(frame, frame.area());
    } else {
        for (const pc::PictureRect& change : frame.changes) {
            convert(frame, change);
        }
    }
    SDL_SetRenderTarget(renderer_, upscaled_);
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, upscaled_, nullptr, &area);
    SDL_RenderPresent(renderer_);
}

}  // namespace platform
