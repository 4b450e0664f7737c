// The start-up benchmark's yardstick (start_bench.cpp): about the least an
// SDL2 program does to show a 320 x 200 picture of 256 colours in a window.
// SDL's video, a 640 x 480 window, the picture (black, with a white square
// where the star field has its caption) scaled into the window surface and
// handed to the X server, then nothing but waiting for the end.
//
// As `stars` does on X11, it draws into the window surface of the X server's
// shared memory: without SDL_FRAMEBUFFER_ACCELERATION=0, SDL would make an
// OpenGL context only to decide how to back that surface.
#include <SDL.h>

#include <cstdint>

int main() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 8, SDL_PIXELFORMAT_INDEX8);
    if (window == nullptr || picture == nullptr) {
        return 1;
    }
    // SDL starts a palette white: black, but for colour 15.
    SDL_Color colours[256];
    for (SDL_Color& colour : colours) {
        colour = SDL_Color{0, 0, 0, 255};
    }
    colours[15] = SDL_Color{255, 255, 255, 255};
    SDL_SetPaletteColors(picture->format->palette, colours, 0, 256);
    auto* pixels = static_cast<std::uint8_t*>(picture->pixels);
    for (int y = 80; y < 88; ++y) {
        for (int x = 80; x < 152; ++x) {
            pixels[y * picture->pitch + x] = 15;
        }
    }
    // SDL scales between surfaces of one format only: the picture is given
    // the window's colours first.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    SDL_Surface* coloured =
        surface == nullptr ? nullptr : SDL_ConvertSurface(picture, surface->format, 0);
    if (coloured == nullptr || SDL_BlitScaled(coloured, nullptr, surface, nullptr) != 0 ||
        SDL_UpdateWindowSurface(window) != 0) {
        return 1;
    }
    SDL_Event event;
    while (SDL_WaitEvent(&event) != 0 && event.type != SDL_QUIT) {
    }
    SDL_Quit();
    return 0;
}
