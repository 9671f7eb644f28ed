// Drawing on SDL surfaces: our own rounded-rectangle rasteriser with smoothed corners (SDL
// has none), overlays, blits and text. Everything clips at the surface's edge, so a window
// made smaller than the layout still draws safely.
#include "media.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace byeorisom {

MediaLayer::~MediaLayer() {
    // Fonts are closed before the font engine stops.
    if (TTF_WasInit() != 0) {
        TTF_Quit();
    }
    SDL_Quit();
}

namespace {

Uint32 map_color(SDL_Surface* screen, Color color) {
    return SDL_MapRGB(screen->format, color.r, color.g, color.b);
}

// Direct pixel access for the rasteriser: solid spans and coverage-weighted blends, each
// clipped to the surface's clip rectangle. Locks the surface for its lifetime if needed.
class PixelWriter {
  public:
    explicit PixelWriter(SDL_Surface* surface)
        : surface_(surface),
          locked_(SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0),
          whole_byte_channels_(surface->format->palette == nullptr && surface->format->Rloss == 0 &&
                               surface->format->Gloss == 0 && surface->format->Bloss == 0) {}
    ~PixelWriter() {
        if (locked_) {
            SDL_UnlockSurface(surface_);
        }
    }
    PixelWriter(const PixelWriter&) = delete;
    PixelWriter& operator=(const PixelWriter&) = delete;

    bool ready() const {
        return surface_->pixels != nullptr && (locked_ || !SDL_MUSTLOCK(surface_));
    }

    // Columns x0 up to x1 of rows y0 up to y1 (the ends not included), clipped to the
    // clip rectangle: the first row pixel by pixel, the others copied from it. Plain stores
    // keep the frame in the cache for the drawing that follows; SDL's own fill streams
    // past the cache, and every later read of the frame then waited on memory.
    void block(int x0, int x1, int y0, int y1, Uint32 pixel) {
        const SDL_Rect& clip = surface_->clip_rect;
        x0 = std::max(x0, clip.x);
        x1 = std::min(x1, clip.x + clip.w);
        y0 = std::max(y0, clip.y);
        y1 = std::min(y1, clip.y + clip.h);
        if (x1 <= x0 || y1 <= y0) {
            return;
        }
        if (surface_->format->BytesPerPixel != 4) {
            SDL_Rect area{x0, y0, x1 - x0, y1 - y0};
            SDL_FillRect(surface_, &area, pixel);
            return;
        }
        auto* first = reinterpret_cast<Uint32*>(at(x0, y0));
        fill_row(first, x1 - x0, pixel);
        const auto row_bytes = static_cast<std::size_t>(x1 - x0) * sizeof(Uint32);
        for (int y = y0 + 1; y < y1; ++y) {
            std::memcpy(at(x0, y), first, row_bytes);
        }
    }

    // `alpha` / 255 of the pixel is `color`, the rest stays what it was.
    void blend(int x, int y, Color color, int alpha) {
        const SDL_Rect& clip = surface_->clip_rect;
        if (alpha == 0 || x < clip.x || x >= clip.x + clip.w || y < clip.y ||
            y >= clip.y + clip.h) {
            return;
        }
        if (alpha == 255) {
            write(x, y, pack(color.r, color.g, color.b));
            return;
        }
        Uint8 r = 0;
        Uint8 g = 0;
        Uint8 b = 0;
        unpack(read(x, y), r, g, b);
        const auto mix = [alpha](Uint8 under, Uint8 over) {
            return static_cast<Uint8>((over * alpha + under * (255 - alpha) + 127) / 255);
        };
        write(x, y, pack(mix(r, color.r), mix(g, color.g), mix(b, color.b)));
    }

    // Blends `picture` (32-bit ARGB, placed at (0, 0)) over `area`, which lies inside both
    // the picture and the clip rectangle, rounding exactly; false for pixel formats it
    // does not handle.
    bool blend_picture(const SDL_Surface* picture, const SDL_Rect& area) {
        const SDL_PixelFormat* format = surface_->format;
        if (format->BytesPerPixel != 4 || format->Rloss != 0 || format->Gloss != 0 ||
            format->Bloss != 0 || picture->format->format != SDL_PIXELFORMAT_ARGB8888) {
            return false;
        }
        // Each colour channel is one whole byte of the pixel: it is looked up in place.
        const auto byte_of = [](int shift) {
            return SDL_BYTEORDER == SDL_LIL_ENDIAN ? shift / 8 : 3 - shift / 8;
        };
        if (format->Rshift % 8 != 0 || format->Gshift % 8 != 0 || format->Bshift % 8 != 0) {
            return false;
        }
        const int red_byte = byte_of(format->Rshift);
        const int green_byte = byte_of(format->Gshift);
        const int blue_byte = byte_of(format->Bshift);
        // One table per channel for one picture pixel: with one colour and one alpha every
        // result is known. A run of equal picture pixels (the whole overlay) shares them.
        std::array<Uint8, 256> red{};
        std::array<Uint8, 256> green{};
        std::array<Uint8, 256> blue{};
        const auto fill_table = [](std::array<Uint8, 256>& table, Uint32 over, Uint32 alpha) {
            for (Uint32 under = 0; under < 256; ++under) {
                table[under] =
                    static_cast<Uint8>((over * alpha + under * (255 - alpha) + 127) / 255);
            }
        };
        bool have_tables = false;
        Uint32 tables_for = 0;
        for (int y = area.y; y < area.y + area.h; ++y) {
            Uint8* row = at(area.x, y);
            const auto* source =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(picture->pixels) +
                                                static_cast<std::ptrdiff_t>(y) * picture->pitch) +
                area.x;
            for (int x = 0; x < area.w; ++x) {
                const Uint32 over = source[x];
                if (!have_tables || over != tables_for) {
                    const Uint32 alpha = over >> 24;
                    fill_table(red, (over >> 16) & 0xFF, alpha);
                    fill_table(green, (over >> 8) & 0xFF, alpha);
                    fill_table(blue, over & 0xFF, alpha);
                    tables_for = over;
                    have_tables = true;
                }
                Uint8* under = row + static_cast<std::ptrdiff_t>(x) * 4;
                under[red_byte] = red[under[red_byte]];
                under[green_byte] = green[under[green_byte]];
                under[blue_byte] = blue[under[blue_byte]];
            }
        }
        return true;
    }

  private:
    // `count` pixels from `first` set to `pixel`: a few stored one by one, the rest copied
    // from them in doubling runs, which the C library does many bytes at a time.
    static void fill_row(Uint32* first, int count, Uint32 pixel) {
        constexpr int STORED = 16;
        int done = std::min(count, STORED);
        std::fill_n(first, done, pixel);
        while (done < count) {
            const int run = std::min(done, count - done);
            std::memcpy(first + done, first, static_cast<std::size_t>(run) * sizeof(Uint32));
            done += run;
        }
    }

    // SDL_MapRGB and SDL_GetRGB worked out here when every channel is a whole byte and
    // there is no palette (the window's format), so a blended pixel costs no calls.
    Uint32 pack(Uint8 r, Uint8 g, Uint8 b) const {
        const SDL_PixelFormat* format = surface_->format;
        if (!whole_byte_channels_) {
            return SDL_MapRGB(format, r, g, b);
        }
        return Uint32(r) << format->Rshift | Uint32(g) << format->Gshift |
               Uint32(b) << format->Bshift | format->Amask;
    }

    void unpack(Uint32 pixel, Uint8& r, Uint8& g, Uint8& b) const {
        const SDL_PixelFormat* format = surface_->format;
        if (!whole_byte_channels_) {
            SDL_GetRGB(pixel, format, &r, &g, &b);
            return;
        }
        r = static_cast<Uint8>((pixel & format->Rmask) >> format->Rshift);
        g = static_cast<Uint8>((pixel & format->Gmask) >> format->Gshift);
        b = static_cast<Uint8>((pixel & format->Bmask) >> format->Bshift);
    }

    Uint8* at(int x, int y) const {
        return static_cast<Uint8*>(surface_->pixels) +
               static_cast<std::ptrdiff_t>(y) * surface_->pitch +
               static_cast<std::ptrdiff_t>(x) * surface_->format->BytesPerPixel;
    }

    Uint32 read(int x, int y) const {
        const Uint8* p = at(x, y);
        switch (surface_->format->BytesPerPixel) {
            case 1:
                return *p;
            case 2: {
                Uint16 value;
                SDL_memcpy(&value, p, sizeof value);
                return value;
            }
            case 3:
                return SDL_BYTEORDER == SDL_BIG_ENDIAN
                           ? (Uint32(p[0]) << 16 | Uint32(p[1]) << 8 | p[2])
                           : (Uint32(p[2]) << 16 | Uint32(p[1]) << 8 | p[0]);
            default: {
                Uint32 value;
                SDL_memcpy(&value, p, sizeof value);
                return value;
            }
        }
    }

    void write(int x, int y, Uint32 pixel) {
        Uint8* p = at(x, y);
        switch (surface_->format->BytesPerPixel) {
            case 1:
                *p = static_cast<Uint8>(pixel);
                break;
            case 2: {
                const auto value = static_cast<Uint16>(pixel);
                SDL_memcpy(p, &value, sizeof value);
                break;
            }
            case 3: {
                const Uint8 bytes[3] = {static_cast<Uint8>(pixel), static_cast<Uint8>(pixel >> 8),
                                        static_cast<Uint8>(pixel >> 16)};
                const bool big = SDL_BYTEORDER == SDL_BIG_ENDIAN;
                p[0] = big ? bytes[2] : bytes[0];
                p[1] = bytes[1];
                p[2] = big ? bytes[0] : bytes[2];
                break;
            }
            default:
                SDL_memcpy(p, &pixel, sizeof pixel);
                break;
        }
    }

    SDL_Surface* surface_;
    bool locked_;
    bool whole_byte_channels_;
};

// How much of a pixel whose centre lies `distance` from a corner's centre falls inside a
// circle of `radius` around it: a one-pixel ramp across the curve smooths the corners.
double disc_coverage(double radius, double distance) {
    return std::clamp(radius + 0.5 - distance, 0.0, 1.0);
}

// A rounded rectangle's area (band 0) or only a band that wide inside its edge. Corner
// pixels are weighed by how much of them the shape covers; every other pixel is solid.
// Each pixel is computed from its distance to the nearer edges, so the shape is exactly
// symmetric left to right and top to bottom.
void paint_rounded(SDL_Surface* screen, Color color, const Rect& rect, int radius, int band) {
    if (rect.width <= 0 || rect.height <= 0 || band < 0) {
        return;
    }
    // A band that leaves no inside is the whole shape.
    if (band > 0 && (rect.width <= 2 * band || rect.height <= 2 * band)) {
        band = 0;
    }
    PixelWriter pixels(screen);
    if (!pixels.ready()) {
        return;
    }
    const Uint32 solid = map_color(screen, color);
    const int r = std::max(0, std::min({radius, rect.width / 2, rect.height / 2}));
    // The band's inner edge bends around the same corner centre, so it keeps its width.
    const int inner_r = std::max(0, r - band);
    // The straight part between the corners, as a few whole blocks.
    if (band == 0) {
        pixels.block(rect.x, rect.right(), rect.y + r, rect.bottom() - r, solid);
    } else {
        // Rows still inside the top or bottom band are whole; below them only the sides.
        const int sides_from = std::max(r, band);
        pixels.block(rect.x, rect.right(), rect.y + r, rect.y + sides_from, solid);
        pixels.block(rect.x, rect.right(), rect.bottom() - sides_from, rect.bottom() - r, solid);
        pixels.block(rect.x, rect.x + band, rect.y + sides_from, rect.bottom() - sides_from, solid);
        pixels.block(rect.right() - band, rect.right(), rect.y + sides_from,
                     rect.bottom() - sides_from, solid);
    }
    // The corner rows, a top one and its mirror at the bottom together. Along a corner row
    // the shape covers more of each pixel towards the middle: the walk stops at the first
    // solid pixel of a row without a hole (the rest is one span), or at the first pixel
    // wholly inside the band's hole (the rest is bare).
    for (int ky = 0; ky < r; ++ky) {
        const int top = rect.y + ky;
        const int bottom = rect.bottom() - 1 - ky;
        const double dy = r - ky - 0.5;
        const bool row_has_hole = band > 0 && ky >= band;
        int solid_from = r;
        for (int kx = 0; kx < r; ++kx) {
            const double dx = r - kx - 0.5;
            const double distance = std::sqrt(dx * dx + dy * dy);
            double coverage = disc_coverage(r, distance);
            if (row_has_hole && kx >= band) {
                const double hole = disc_coverage(inner_r, distance);
                if (hole >= 1.0) {
                    break;
                }
                coverage = std::max(0.0, coverage - hole);
            } else if (!row_has_hole && coverage >= 1.0) {
                solid_from = kx;
                break;
            }
            // The same share of all four corners' pixels at this place.
            const int alpha = static_cast<int>(std::lround(std::clamp(coverage, 0.0, 1.0) * 255));
            for (const int y : {top, bottom}) {
                pixels.blend(rect.x + kx, y, color, alpha);
                pixels.blend(rect.right() - 1 - kx, y, color, alpha);
            }
        }
        if (!row_has_hole) {
            for (const int y : {top, bottom}) {
                pixels.block(rect.x + solid_from, rect.right() - solid_from, y, y + 1, solid);
            }
        }
    }
}

}  // namespace

void fill_frame(SDL_Surface* screen, Color color) {
    PixelWriter pixels(screen);
    if (pixels.ready()) {
        pixels.block(0, screen->w, 0, screen->h, map_color(screen, color));
    }
}

#ifdef __EMSCRIPTEN__
namespace {

// The canvas takes the frame straight from the game's memory, whose bytes are already in
// its order (red, green, blue, then the byte SDL leaves unused, here made opaque). SDL's own
// present first copies the frame in JavaScript and then sets every fourth byte there, one
// at a time: on a slow tablet the largest part of a frame's cost. 0 where the page offers
// no canvas to draw on.
EM_JS(int, js_put_frame, (const void* pixels, int width, int height), {
    var canvas = Module["canvas"];
    var context = canvas && canvas.getContext ? canvas.getContext("2d") : null;
    if (!context || canvas.width != width || canvas.height != height) {
        return 0;
    }
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    context.putImageData(new ImageData(bytes, width, height), 0, 0);
    return 1;
});

bool put_frame_on_canvas(SDL_Surface* surface) {
    if (surface == nullptr || surface->format->format != SDL_PIXELFORMAT_XBGR8888 ||
        surface->pitch != surface->w * 4 || SDL_MUSTLOCK(surface)) {
        return false;
    }
    auto* pixel = static_cast<Uint32*>(surface->pixels);
    const std::size_t count = static_cast<std::size_t>(surface->w) * surface->h;
    for (std::size_t i = 0; i < count; ++i) {
        pixel[i] |= 0xFF000000u;
    }
    return js_put_frame(surface->pixels, surface->w, surface->h) != 0;
}

}  // namespace
#endif

void present_window(SDL_Window* window) {
#ifdef __EMSCRIPTEN__
    if (put_frame_on_canvas(SDL_GetWindowSurface(window))) {
        return;
    }
#endif
    SDL_UpdateWindowSurface(window);
}

void fill_rounded_rect(SDL_Surface* screen, Color color, const Rect& rect, int radius) {
    paint_rounded(screen, color, rect, radius, 0);
}

void outline_rounded_rect(SDL_Surface* screen, Color color, const Rect& rect, int line_width,
                          int radius) {
    if (line_width <= 0) {
        return;
    }
    paint_rounded(screen, color, rect, radius, line_width);
}

void draw_overlay(SDL_Surface* screen, Color color, int alpha, int width, int height) {
    // A new picture on every call, as the overlay is defined; nothing of it is kept.
    SurfacePtr picture{
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)};
    if (!picture) {
        return;
    }
    {
        PixelWriter fill(picture.get());
        fill.block(0, width, 0, height,
                   SDL_MapRGBA(picture->format, color.r, color.g, color.b,
                               static_cast<Uint8>(std::clamp(alpha, 0, 255))));
    }
    SDL_SetSurfaceBlendMode(picture.get(), SDL_BLENDMODE_BLEND);
    const SDL_Rect whole{0, 0, width, height};
    SDL_Rect area;
    if (SDL_IntersectRect(&whole, &screen->clip_rect, &area) == SDL_FALSE) {
        return;
    }
    // Blended here rather than by SDL's blitter, whose shortcut divides by 256 and so
    // greys the near-white frame a little (white over white came out 254).
    {
        PixelWriter pixels(screen);
        if (pixels.ready() && pixels.blend_picture(picture.get(), area)) {
            return;
        }
    }
    blit(screen, picture.get(), {0, 0});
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
    // A damaged font file can give a line any size, and its picture would take gigabytes;
    // no line of any screen comes near these.
    constexpr int TEXT_PICTURE_MAX_WIDTH = 16384;
    constexpr int TEXT_PICTURE_MAX_HEIGHT = 2048;
    int width = 0;
    int height = 0;
    if (TTF_SizeUTF8(font, line.c_str(), &width, &height) != 0 || width > TEXT_PICTURE_MAX_WIDTH ||
        height > TEXT_PICTURE_MAX_HEIGHT) {
        return nullptr;
    }
    return SurfacePtr{
        TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{color.r, color.g, color.b, 255})};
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

int line_skip(TTF_Font* font) {
    return font ? TTF_FontLineSkip(font) : 0;
}

int font_height(TTF_Font* font) {
    return font ? TTF_FontHeight(font) : 0;
}

}  // namespace byeorisom
