// The media layer's own drawing on plain surfaces: the rounded-rectangle rasteriser
// (filled shapes, outline bands, corner curves, symmetry, odd sizes, clipping), the alpha
// overlay and the focus ring's band and gap.
#include <gtest/gtest.h>

#include <vector>

#include "engine/frame_probe.hpp"
#include "keyboard_nav_draw.hpp"
#include "media.hpp"

namespace {

using byeorisom::Color;
using byeorisom::COLORS;
using byeorisom::Rect;
using byeorisom::SurfacePtr;
using frame_probe::pixel;
using frame_probe::same_pixels;

constexpr Color GROUND = COLORS.BACKGROUND;
constexpr Color INK = COLORS.PANEL_BORDER;

SurfacePtr make_surface(int width, int height, Color color = GROUND) {
    SurfacePtr surface{
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888)};
    byeorisom::fill_frame(surface.get(), color);
    return surface;
}

// Line width 0 paints the filled shape, anything else the outline band.
void paint(SDL_Surface* surface, const Rect& rect, int radius, int line_width) {
    if (line_width == 0) {
        byeorisom::fill_rounded_rect(surface, INK, rect, radius);
    } else {
        byeorisom::outline_rounded_rect(surface, INK, rect, line_width, radius);
    }
}

TEST(Rasteriser, OutlineIsABandOfItsWidthInsideTheEdgeAndFillCoversAll) {
    const Rect rect{20, 10, 160, 80};
    for (int line_width : {0, 1, 2, 3, 4, 6}) {
        SCOPED_TRACE(line_width == 0 ? "filled" : "line width " + std::to_string(line_width));
        SurfacePtr surface = make_surface(200, 100);
        paint(surface.get(), rect, 18, line_width);
        const int band = line_width == 0 ? rect.width / 2 : line_width;
        const int mid_y = rect.centery();
        const int mid_x = rect.centerx();
        for (int k = 0; k < band; ++k) {
            EXPECT_PIXEL(surface.get(), rect.x + k, mid_y, INK);
            EXPECT_PIXEL(surface.get(), rect.right() - 1 - k, mid_y, INK);
            if (k < rect.height / 2) {
                EXPECT_PIXEL(surface.get(), mid_x, rect.y + k, INK);
                EXPECT_PIXEL(surface.get(), mid_x, rect.bottom() - 1 - k, INK);
            }
        }
        // Nothing outside the edge; with a band, the inside stays as it was.
        EXPECT_PIXEL(surface.get(), rect.x - 1, mid_y, GROUND);
        EXPECT_PIXEL(surface.get(), rect.right(), mid_y, GROUND);
        EXPECT_PIXEL(surface.get(), mid_x, rect.y - 1, GROUND);
        EXPECT_PIXEL(surface.get(), mid_x, rect.bottom(), GROUND);
        if (line_width > 0) {
            EXPECT_PIXEL(surface.get(), rect.x + band, mid_y, GROUND);
            EXPECT_PIXEL(surface.get(), rect.right() - 1 - band, mid_y, GROUND);
            EXPECT_PIXEL(surface.get(), mid_x, rect.y + band, GROUND);
            EXPECT_PIXEL(surface.get(), mid_x, rect.bottom() - 1 - band, GROUND);
        }
    }
}

TEST(Rasteriser, CornerCurveFollowsTheRadius) {
    // Along the corner's diagonal: pixels wholly outside the curve stay clear, pixels whose
    // centre lies half a pixel or more inside it are solid, the one between is blended.
    struct Case {
        int radius;
        int last_clear;   // diagonal steps from the corner that stay clear
        int first_solid;  // first step that is the full colour
    };
    const Case cases[] = {{8, 1, 3}, {14, 3, 4}, {18, 4, 6}, {20, 5, 6}, {24, 6, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE("radius " + std::to_string(c.radius));
        SurfacePtr surface = make_surface(120, 120);
        const Rect rect{10, 10, 100, 100};
        byeorisom::fill_rounded_rect(surface.get(), INK, rect, c.radius);
        for (int k = 0; k <= c.last_clear; ++k) {
            EXPECT_PIXEL(surface.get(), rect.x + k, rect.y + k, GROUND);
        }
        for (int k = c.first_solid; k <= c.radius; ++k) {
            EXPECT_PIXEL(surface.get(), rect.x + k, rect.y + k, INK);
        }
        for (int k = c.last_clear + 1; k < c.first_solid; ++k) {
            const Color blended = pixel(surface.get(), rect.x + k, rect.y + k);
            EXPECT_TRUE(blended != GROUND && blended != INK)
                << "step " << k << " should be a blend, is " << frame_probe::describe(blended);
        }
        // The straight edges start where the curve ends.
        EXPECT_PIXEL(surface.get(), rect.x, rect.y + c.radius, INK);
        EXPECT_PIXEL(surface.get(), rect.x + c.radius, rect.y, INK);
    }
}

TEST(Rasteriser, ShapesAreMirrorSymmetric) {
    struct Case {
        Rect rect;
        int radius;
    };
    const Case cases[] = {{{3, 4, 57, 31}, 12},
                          {{0, 0, 40, 40}, 20},
                          {{5, 5, 21, 9}, 30},
                          {{2, 3, 64, 48}, 18},
                          {{1, 1, 13, 13}, 0}};
    for (const Case& c : cases) {
        for (int line_width : {0, 1, 3}) {
            SCOPED_TRACE("rect " + std::to_string(c.rect.width) + "x" +
                         std::to_string(c.rect.height) + " radius " + std::to_string(c.radius) +
                         " line " + std::to_string(line_width));
            SurfacePtr surface = make_surface(80, 60);
            paint(surface.get(), c.rect, c.radius, line_width);
            int asymmetric = 0;
            for (int y = c.rect.y; y < c.rect.bottom(); ++y) {
                for (int x = c.rect.x; x < c.rect.right(); ++x) {
                    const Color here = pixel(surface.get(), x, y);
                    const int mirror_x = c.rect.x + c.rect.right() - 1 - x;
                    const int mirror_y = c.rect.y + c.rect.bottom() - 1 - y;
                    asymmetric += here != pixel(surface.get(), mirror_x, y);
                    asymmetric += here != pixel(surface.get(), x, mirror_y);
                }
            }
            EXPECT_EQ(asymmetric, 0);
        }
    }
}

TEST(Rasteriser, RadiusBeyondHalfTheShorterSideIsHeldThere) {
    for (int line_width : {0, 2}) {
        SurfacePtr too_big = make_surface(60, 30);
        SurfacePtr half = make_surface(60, 30);
        paint(too_big.get(), {10, 10, 40, 10}, 100, line_width);
        paint(half.get(), {10, 10, 40, 10}, 5, line_width);
        EXPECT_TRUE(same_pixels(too_big.get(), half.get())) << "line width " << line_width;
        // A pill: the middle row runs from end to end (its end pixels all but covered),
        // the very corners stay clear.
        EXPECT_TRUE(frame_probe::near_color(pixel(too_big.get(), 10, 15), INK, 4));
        EXPECT_TRUE(frame_probe::near_color(pixel(too_big.get(), 49, 15), INK, 4));
        EXPECT_PIXEL(too_big.get(), 10, 10, GROUND);
    }
    // A band as wide as half the shape leaves no inside: the shape is filled.
    SurfacePtr band = make_surface(30, 30);
    SurfacePtr filled = make_surface(30, 30);
    paint(band.get(), {5, 5, 10, 10}, 4, 5);
    paint(filled.get(), {5, 5, 10, 10}, 4, 0);
    EXPECT_TRUE(same_pixels(band.get(), filled.get()));
}

TEST(Rasteriser, EmptyOrNegativeSizesDrawNothing) {
    const Rect rects[] = {
        {5, 5, 0, 10}, {5, 5, 10, 0}, {5, 5, -3, 10}, {5, 5, 10, -4}, {5, 5, 0, 0}};
    SurfacePtr untouched = make_surface(30, 30);
    for (const Rect& rect : rects) {
        for (int line_width : {0, 2}) {
            SurfacePtr surface = make_surface(30, 30);
            paint(surface.get(), rect, 8, line_width);
            EXPECT_TRUE(same_pixels(surface.get(), untouched.get()))
                << rect.width << "x" << rect.height << " line " << line_width;
        }
    }
    for (int line_width : {0, -1}) {
        SurfacePtr surface = make_surface(30, 30);
        byeorisom::outline_rounded_rect(surface.get(), INK, {5, 5, 20, 20}, line_width, 4);
        EXPECT_TRUE(same_pixels(surface.get(), untouched.get())) << "line width " << line_width;
    }
}

TEST(Rasteriser, ShapesPartlyOffTheSurfaceAreClipped) {
    const Rect rects[] = {{-30, -30, 60, 60}, {30, 20, 60, 60}, {-100, -100, 500, 500},
                          {-20, 10, 10, 10},  {60, 10, 10, 10}, {10, -50, 20, 40},
                          {-5, 35, 70, 20}};
    for (const Rect& rect : rects) {
        for (int line_width : {0, 3}) {
            SurfacePtr surface = make_surface(50, 40);
            paint(surface.get(), rect, 10, line_width);
            paint(surface.get(), rect, 0, line_width);
        }
    }
    // What lies on the surface is painted as if the surface went on.
    SurfacePtr surface = make_surface(50, 40);
    byeorisom::fill_rounded_rect(surface.get(), INK, {-30, -30, 60, 60}, 0);
    EXPECT_PIXEL(surface.get(), 0, 0, INK);
    EXPECT_PIXEL(surface.get(), 29, 29, INK);
    EXPECT_PIXEL(surface.get(), 30, 29, GROUND);
    EXPECT_PIXEL(surface.get(), 29, 30, GROUND);
    // The surface's clip rectangle holds too.
    SurfacePtr clipped = make_surface(50, 40);
    const SDL_Rect clip{10, 10, 20, 20};
    SDL_SetClipRect(clipped.get(), &clip);
    byeorisom::fill_rounded_rect(clipped.get(), INK, {0, 0, 50, 40}, 12);
    EXPECT_PIXEL(clipped.get(), 15, 15, INK);
    EXPECT_PIXEL(clipped.get(), 9, 15, GROUND);
    EXPECT_PIXEL(clipped.get(), 30, 15, GROUND);
}

TEST(Overlay, BlendsItsColourOverTheFrameAtItsAlpha) {
    const Color white{255, 255, 255};
    struct Case {
        Color under;
        int alpha;
    };
    const Case cases[] = {{{0, 0, 0}, 215},    {{0, 0, 0}, 225},  {COLORS.BACKGROUND, 215},
                          {{50, 54, 50}, 225}, {{10, 20, 30}, 0}, {{10, 20, 30}, 255}};
    for (const Case& c : cases) {
        SurfacePtr surface = make_surface(300, 200, c.under);
        byeorisom::draw_overlay(surface.get(), white, c.alpha, 200, 100);
        const auto blend = [&](int channel) {
            return static_cast<std::uint8_t>((255 * c.alpha + channel * (255 - c.alpha) + 127) /
                                             255);
        };
        const Color expected{blend(c.under.r), blend(c.under.g), blend(c.under.b)};
        EXPECT_TRUE(frame_probe::near_color(pixel(surface.get(), 0, 0), expected, 1))
            << "alpha " << c.alpha;
        EXPECT_TRUE(frame_probe::near_color(pixel(surface.get(), 199, 99), expected, 1))
            << "alpha " << c.alpha;
        // Only the overlay's own size is covered.
        EXPECT_PIXEL(surface.get(), 200, 50, c.under);
        EXPECT_PIXEL(surface.get(), 50, 100, c.under);
    }
}

TEST(FocusRing, IsABandOutsideTheButtonWithAGap) {
    // The ring's 4-pixel band lies 6 to 2 pixels outside the button; the 2 pixels next to
    // the button are left as they were.
    const Rect buttons[] = {{160, 436, 548, 126}, {100, 100, 100, 60}};
    for (const Rect& button : buttons) {
        SCOPED_TRACE(std::to_string(button.width) + "x" + std::to_string(button.height));
        SurfacePtr surface = make_surface(800, 700);
        byeorisom::draw_rect_focus(surface.get(), button, COLORS.ACCENT);
        const int mid_y = button.centery();
        const int mid_x = button.centerx();
        for (int k = 3; k <= 6; ++k) {
            EXPECT_PIXEL(surface.get(), button.x - k, mid_y, COLORS.ACCENT);
            EXPECT_PIXEL(surface.get(), button.right() - 1 + k, mid_y, COLORS.ACCENT);
            EXPECT_PIXEL(surface.get(), mid_x, button.y - k, COLORS.ACCENT);
            EXPECT_PIXEL(surface.get(), mid_x, button.bottom() - 1 + k, COLORS.ACCENT);
        }
        for (int k : {1, 2, 7}) {
            EXPECT_PIXEL(surface.get(), button.x - k, mid_y, GROUND);
            EXPECT_PIXEL(surface.get(), button.right() - 1 + k, mid_y, GROUND);
            EXPECT_PIXEL(surface.get(), mid_x, button.y - k, GROUND);
            EXPECT_PIXEL(surface.get(), mid_x, button.bottom() - 1 + k, GROUND);
        }
        // Never filled; the ring's very corner is cut by its curve.
        EXPECT_PIXEL(surface.get(), mid_x, mid_y, GROUND);
        EXPECT_PIXEL(surface.get(), button.x - 6, button.y - 6, GROUND);
    }
}

}  // namespace
