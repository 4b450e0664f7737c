/* The start-up benchmark's floor (start_bench.cpp): the least an SDL2 program
 * does to show a 320 x 200 picture of 256 colours in a 640 x 480 window: the
 * picture black with a white square, scaled into the window surface and
 * handed to the X server, then waiting for the end. */
#include <SDL.h>

int main(void) {
    /* As `stars` does on X11: otherwise SDL makes an OpenGL context only to
     * decide how to back the window surface, which it then does not use. */
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
    SDL_Surface* surface = window == NULL ? NULL : SDL_GetWindowSurface(window);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 8, SDL_PIXELFORMAT_INDEX8);
    if (surface == NULL || picture == NULL) {
        return 1;
    }
    /* SDL starts a palette white: colour 0 black, the square in colour 15. */
    SDL_Color colours[16] = {[0] = {0, 0, 0, 255}, [15] = {255, 255, 255, 255}};
    SDL_SetPaletteColors(picture->format->palette, colours, 0, 16);
    SDL_FillRect(picture, &(SDL_Rect){80, 80, 72, 8}, 15);
    /* SDL scales between surfaces of one format only. */
    SDL_Surface* coloured = SDL_ConvertSurface(picture, surface->format, 0);
    if (coloured == NULL || SDL_BlitScaled(coloured, NULL, surface, NULL) != 0 ||
        SDL_UpdateWindowSurface(window) != 0) {
        return 1;
    }
    SDL_Event event;
    while (SDL_WaitEvent(&event) != 0 && event.type != SDL_QUIT) {
    }
    SDL_Quit();
    return 0;
}
