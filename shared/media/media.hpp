// The thin media layer over SDL2, SDL2_ttf and SDL2_image: owning handles for every SDL
// object, and the few drawing operations the screens are built from (filled and outlined
// rounded rectangles, the alpha overlay, blended pictures and text). Knows no game.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <string_view>

#include "color.hpp"
#include "rect.hpp"

namespace byeorisom {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
struct FontDeleter {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;

// The media layer's life: the font engine and SDL stop when the owner goes. Declared
// before the game (or anything else holding fonts and windows), so those close first.
class MediaLayer {
  public:
    MediaLayer() = default;
    ~MediaLayer();
    MediaLayer(const MediaLayer&) = delete;
    MediaLayer& operator=(const MediaLayer&) = delete;
};

// Every pixel of the surface in `color`.
void fill_frame(SDL_Surface* screen, Color color);

// Shows the window's surface, as drawn, in the window (in the browser, its canvas).
void present_window(SDL_Window* window);

// The rounded rectangle's whole area. A radius beyond half the shorter side is held there.
// Pixels on the corners' curves are blended by how much of them the shape covers; every
// pixel along the straight edges is the colour itself.
void fill_rounded_rect(SDL_Surface* screen, Color color, const Rect& rect, int radius);

// Only a band `line_width` wide along the inside of the edge; the inside stays as it was.
// A band as wide as half the shorter side or more fills the whole shape.
void outline_rounded_rect(SDL_Surface* screen, Color color, const Rect& rect, int line_width,
                          int radius);

// A width x height picture of `color` at `alpha`, blended over the frame at (0, 0).
void draw_overlay(SDL_Surface* screen, Color color, int alpha, int width, int height);

// Blends `picture` by its alpha with its top-left corner at `at`; no scaling.
void blit(SDL_Surface* screen, SDL_Surface* picture, Point at);

// One line of anti-aliased text on a transparent background; null for an empty text or
// a text the font cannot render.
SurfacePtr render_text(TTF_Font* font, std::string_view text, Color color);
int text_width(TTF_Font* font, std::string_view text);
int line_skip(TTF_Font* font);
int font_height(TTF_Font* font);

}  // namespace byeorisom
