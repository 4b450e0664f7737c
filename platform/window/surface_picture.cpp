#include "platform/window/surface_picture.hpp"

#include <algorithm>
#include <span>

#include "common/pc/palette.hpp"

namespace platform {

SurfacePicture::~SurfacePicture() {
    if (shadow_ != nullptr) {
        SDL_FreeSurface(shadow_);
    }
}

// True when the layout changed and everything must be drawn.
bool SurfacePicture::prepare(SDL_Surface* surface, int picture_width_px) {
    if (surface == surface_ && surface->w == surface_width_ && surface->h == surface_height_ &&
        picture_width_px == picture_width_px_ && drawn_) {
        return false;
    }
    surface_ = surface;
    surface_width_ = surface->w;
    surface_height_ = surface->h;
    picture_width_px_ = picture_width_px;
    area_ = picture_area(surface->w, surface->h);
    scaler_.set_geometry(picture_width_px, pc::ScreenMemory::height_px, area_.right - area_.left,
                         area_.bottom - area_.top);
    const Uint32 format = surface->format->format;
    const bool direct = SDL_PIXELTYPE(format) == SDL_PIXELTYPE_PACKED32 &&
                        SDL_PIXELLAYOUT(format) == SDL_PACKEDLAYOUT_8888;
    if (shadow_ != nullptr) {
        SDL_FreeSurface(shadow_);
        shadow_ = nullptr;
    }
    if (!direct) {
        shadow_ =
            SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
    }
    const SDL_PixelFormat* target_format = shadow_ != nullptr ? shadow_->format : surface->format;
    const auto& colours = pc::palette_colours();
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours_[i] = SDL_MapRGB(target_format, colours[i].red, colours[i].green, colours[i].blue);
    }
    return true;
}

void SurfacePicture::draw(const pc::ScreenFrame& frame, bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) {
        drawn_ = false;  // everything, once there is a surface again
        return;
    }
    whole = prepare(surface, frame.width_px) || whole;
    if (frame.changes.empty() && !whole) {
        return;
    }
    SDL_Surface* target = shadow_ != nullptr ? shadow_ : surface;
    if (target == nullptr || SDL_LockSurface(target) != 0) {
        drawn_ = false;
        return;
    }
    const std::ptrdiff_t pitch = target->pitch / 4;
    auto* area = static_cast<std::uint32_t*>(target->pixels) + area_.top * pitch + area_.left;
    rects_.clear();
    const pc::PictureRect whole_picture = frame.area();
    std::span<const pc::PictureRect> changes = frame.changes;
    if (whole) {
        changes = std::span(&whole_picture, 1);
        for (int y = 0; y < target->h; ++y) {
            auto* line = static_cast<std::uint32_t*>(target->pixels) + y * pitch;
            std::fill(line, line + target->w, colours_[0]);
        }
    }
    for (const pc::PictureRect& change : changes) {
        const pc::PictureRect written = scaler_.scale(frame.indices, colours_, change, area, pitch);
        rects_.push_back(sdl_rect(written, area_.left, area_.top));
    }
    SDL_UnlockSurface(target);
    if (whole) {
        rects_.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
    }
    if (shadow_ != nullptr) {
        for (SDL_Rect rect : rects_) {
            SDL_BlitSurface(shadow_, &rect, surface, &rect);
        }
    }
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    drawn_ = true;
}

}  // namespace platform
