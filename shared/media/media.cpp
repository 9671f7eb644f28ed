// Drawing on SDL surfaces: our own rounded-rectangle rasteriser (SDL has none), overlays,
// blits and text. Everything clips at the surface's edge, so a window made smaller than
// the layout still draws safely.
#include "media.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace byeorisom {

namespace {

Uint32 map_color(SDL_Surface* screen, Color color) {
    return SDL_MapRGB(screen->format, color.r, color.g, color.b);
}

void fill_span(SDL_Surface* screen, Uint32 pixel, int x0, int x1, int y) {
    if (x1 <= x0) {
        return;
    }
    SDL_Rect span{x0, y, x1 - x0, 1};
    SDL_FillRect(screen, &span, pixel);
}

// For each row of a rounded rectangle, how far its left (and, mirrored, its right) edge
// is pushed in by the corner. Pixel centres inside the corner circle are painted, so the
// shape is symmetric left to right and top to bottom.
std::vector<int> corner_insets(int width, int height, int radius) {
    std::vector<int> insets(static_cast<std::size_t>(std::max(0, height)), 0);
    const int r = std::max(0, std::min({radius, width / 2, height / 2}));
    for (int row = 0; row < r; ++row) {
        const double dy = r - (row + 0.5);
        const double inset = r - std::sqrt(double(r) * r - dy * dy);
        const int first_inside = static_cast<int>(std::ceil(inset - 0.5));
        insets[row] = first_inside;
        insets[height - 1 - row] = first_inside;
    }
    return insets;
}

}  // namespace

void fill_frame(SDL_Surface* screen, Color color) {
    SDL_FillRect(screen, nullptr, map_color(screen, color));
}

void fill_rounded_rect(SDL_Surface* screen, Color color, const Rect& rect, int radius) {
    if (rect.width <= 0 || rect.height <= 0) {
        return;
    }
    const Uint32 pixel = map_color(screen, color);
    const std::vector<int> insets = corner_insets(rect.width, rect.height, radius);
    for (int row = 0; row < rect.height; ++row) {
        fill_span(screen, pixel, rect.x + insets[row], rect.right() - insets[row], rect.y + row);
    }
}

void outline_rounded_rect(SDL_Surface* screen, Color color, const Rect& rect, int line_width,
                          int radius) {
    if (rect.width <= 0 || rect.height <= 0 || line_width <= 0) {
        return;
    }
    const Rect inner{rect.x + line_width, rect.y + line_width, rect.width - 2 * line_width,
                     rect.height - 2 * line_width};
    if (inner.width <= 0 || inner.height <= 0) {
        fill_rounded_rect(screen, color, rect, radius);
        return;
    }
    const Uint32 pixel = map_color(screen, color);
    const std::vector<int> outer_insets = corner_insets(rect.width, rect.height, radius);
    // The inner edge follows a corner of the same centre, so the band keeps its width
    // around the bend.
    const int clamped = std::max(0, std::min({radius, rect.width / 2, rect.height / 2}));
    const std::vector<int> inner_insets =
        corner_insets(inner.width, inner.height, std::max(0, clamped - line_width));
    for (int row = 0; row < rect.height; ++row) {
        const int y = rect.y + row;
        const int left = rect.x + outer_insets[row];
        const int right = rect.right() - outer_insets[row];
        const int inner_row = y - inner.y;
        if (inner_row < 0 || inner_row >= inner.height) {
            fill_span(screen, pixel, left, right, y);
            continue;
        }
        const int inner_left = inner.x + inner_insets[inner_row];
        const int inner_right = inner.right() - inner_insets[inner_row];
        fill_span(screen, pixel, left, std::max(left, inner_left), y);
        fill_span(screen, pixel, std::min(right, inner_right), right, y);
    }
}

void draw_overlay(SDL_Surface* screen, Color color, int alpha, int width, int height) {
    SurfacePtr overlay{SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)};
    if (!overlay) {
        return;
    }
    SDL_FillRect(overlay.get(), nullptr,
                 SDL_MapRGBA(overlay->format, color.r, color.g, color.b,
                             static_cast<Uint8>(std::clamp(alpha, 0, 255))));
    SDL_SetSurfaceBlendMode(overlay.get(), SDL_BLENDMODE_BLEND);
    blit(screen, overlay.get(), {0, 0});
}

void blit(SDL_Surface* screen, SDL_Surface* picture, Point at) {
    if (picture == nullptr) {
        return;
    }
    SDL_Rect target{at.x, at.y, picture->w, picture->h};
    SDL_BlitSurface(picture, nullptr, screen, &target);
}

SurfacePtr render_text(TTF_Font* font, std::string_view text, Color color) {
    if (font == nullptr || text.empty()) {
        return nullptr;
    }
    const std::string line(text);
    return SurfacePtr{TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{color.r, color.g, color.b, 255})};
}

int text_width(TTF_Font* font, std::string_view text) {
    if (font == nullptr || text.empty()) {
        return 0;
    }
    const std::string line(text);
    int width = 0;
    int height = 0;
    if (TTF_SizeUTF8(font, line.c_str(), &width, &height) != 0) {
        return 0;
    }
    return width;
}

int line_skip(TTF_Font* font) { return font ? TTF_FontLineSkip(font) : 0; }

int font_height(TTF_Font* font) { return font ? TTF_FontHeight(font) : 0; }

}  // namespace byeorisom
