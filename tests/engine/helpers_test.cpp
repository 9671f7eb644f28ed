// The shared drawing helpers: word wrapping at any white space by measured width, where a
// wrapped block starts and how its lines are placed, the panel's and the button's corners
// and borders, and the grid of rectangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame_probe.hpp"
#include "platform_utils.hpp"
#include "senior_helpers.hpp"

namespace {

using byeorisom::Color;
using byeorisom::COLORS;
using byeorisom::FontPtr;
using byeorisom::Rect;
using byeorisom::SurfacePtr;
using frame_probe::pixel;
using frame_probe::same_pixels;

constexpr Color GROUND = COLORS.BACKGROUND;

SurfacePtr make_surface(int width, int height) {
    SurfacePtr surface{
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888)};
    byeorisom::fill_frame(surface.get(), GROUND);
    return surface;
}

// Ten pixels per character, so the limits below read as character counts.
int measure(std::string_view text) {
    int characters = 0;
    for (char byte : text) {
        characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }
    return 10 * characters;
}

TEST(WrapWords, SplitsAtWhiteSpaceAndFillsLinesGreedily) {
    struct Case {
        const char* name;
        std::string text;
        int max_width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty text", "", 100, {""}},
        {"spaces only", "   \t \n ", 100, {""}},
        {"two spaces and a line break collapse", "aa  bb\ncc", 1000, {"aa bb cc"}},
        {"leading and trailing white space", "\t aa bb \n", 1000, {"aa bb"}},
        {"a limit that fits two words", "aa  bb\ncc", 50, {"aa bb", "cc"}},
        {"a limit one short of two words", "aa bb cc", 49, {"aa", "bb", "cc"}},
        {"a single overlong word", "overlongword", 30, {"overlongword"}},
        {"an overlong word then a short one", "overlongword ab", 30, {"overlongword", "ab"}},
        {"ideographic and no-break spaces",
         "혈압약\u3000아침\u00A0식후",
         1000,
         {"혈압약 아침 식후"}},
        {"other Unicode spaces", "가\u2003나\u202F다\u205F라\u2028마", 1000, {"가 나 다 라 마"}},
        {"Korean words", "혈압약은 언제 드시나요?", 80, {"혈압약은 언제", "드시나요?"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(byeorisom::wrap_words(c.text, measure, c.max_width), c.lines) << c.name;
    }
}

TEST(WrapWords, FirstWordOfALineIsNeverMeasured) {
    std::vector<std::string> measured;
    const auto recording = [&](std::string_view line) {
        measured.emplace_back(line);
        return measure(line);
    };
    byeorisom::wrap_words("aaaa bb cc", recording, 50);
    EXPECT_EQ(measured, (std::vector<std::string>{"aaaa bb", "bb cc"}));
}

TEST(WrappedBlock, StartsCentredButNeverAboveTheTop) {
    struct Case {
        int lines;
        int line_skip;
        int top;
    };
    // Line gap 8 in a rectangle 100 high at y 200.
    const Case cases[] = {{1, 40, 230}, {2, 40, 206}, {1, 41, 229}, {5, 40, 200}, {3, 40, 200}};
    for (const Case& c : cases) {
        EXPECT_EQ(byeorisom::wrapped_block_top({100, 200, 400, 100}, c.lines, c.line_skip), c.top)
            << c.lines << " lines, line skip " << c.line_skip;
    }
}

class FontHelpers : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        font_ = byeorisom::open_builtin_font(47);
        ASSERT_TRUE(font_);
    }
    void TearDown() override {
        font_.reset();
        TTF_Quit();
    }

    // The same text picture blitted at exactly `at`, on a fresh surface.
    SurfacePtr reference(std::string_view text, byeorisom::Point at, int width, int height) {
        SurfacePtr expected = make_surface(width, height);
        SurfacePtr picture = byeorisom::render_text(font_.get(), text, COLORS.BLACK);
        byeorisom::blit(expected.get(), picture.get(), at);
        return expected;
    }

    FontPtr font_;
};

TEST_F(FontHelpers, CentredLineOfOddWidthStartsHalfItsWidthLeftRoundedDown) {
    // Seven syllables at 47 pixels render 301 wide: from x 720 - 150 = 570.
    const std::string text = "가가가가가가가";
    ASSERT_EQ(byeorisom::text_width(font_.get(), text), 301);
    const Rect rect{420, 200, 600, 100};
    ASSERT_EQ(rect.centerx(), 720);
    SurfacePtr drawn = make_surface(1000, 400);
    byeorisom::draw_wrapped_text(drawn.get(), text, font_.get(), COLORS.BLACK, rect);
    const int top = byeorisom::wrapped_block_top(rect, 1, byeorisom::line_skip(font_.get()));
    EXPECT_TRUE(same_pixels(drawn.get(), reference(text, {570, top}, 1000, 400).get()));
}

TEST_F(FontHelpers, WrappedLinesStepByLineSkipPlusGap) {
    const int skip = byeorisom::line_skip(font_.get());
    const int one = byeorisom::text_width(font_.get(), "가나다");
    const Rect rect{50, 40, one + 20, 300};  // room for one word a line
    for (const auto align : {byeorisom::TextAlign::center, byeorisom::TextAlign::left}) {
        SurfacePtr drawn = make_surface(400, 400);
        byeorisom::draw_wrapped_text(drawn.get(), "가나다  라마\n바사", font_.get(), COLORS.BLACK,
                                     rect, 8, align);
        SurfacePtr expected = make_surface(400, 400);
        int y = byeorisom::wrapped_block_top(rect, 3, skip);
        for (const char* line : {"가나다", "라마", "바사"}) {
            SurfacePtr picture = byeorisom::render_text(font_.get(), line, COLORS.BLACK);
            const int x = align == byeorisom::TextAlign::left
                              ? rect.x
                              : rect.centerx() - byeorisom::half_down(picture->w);
            byeorisom::blit(expected.get(), picture.get(), {x, y});
            y += skip + 8;
        }
        EXPECT_TRUE(same_pixels(drawn.get(), expected.get()))
            << (align == byeorisom::TextAlign::left ? "left" : "centre");
    }
}

TEST_F(FontHelpers, ButtonHasRadius18AndBorder3AndACentredLabel) {
    SurfacePtr surface = make_surface(700, 300);
    const Rect rect{100, 100, 548, 126};
    byeorisom::draw_button(surface.get(), rect, "아침", font_.get(), COLORS.WHITE,
                           COLORS.PANEL_BORDER, COLORS.BLACK);
    const int mid_y = rect.y + 20;
    for (int k = 0; k < 3; ++k) {
        EXPECT_PIXEL(surface.get(), rect.x + k, mid_y, COLORS.PANEL_BORDER);
        EXPECT_PIXEL(surface.get(), rect.right() - 1 - k, mid_y, COLORS.PANEL_BORDER);
        EXPECT_PIXEL(surface.get(), rect.x + 30, rect.y + k, COLORS.PANEL_BORDER);
    }
    EXPECT_PIXEL(surface.get(), rect.x + 3, mid_y, COLORS.WHITE);
    // Radius 18 along the corner's diagonal: clear up to step 4, a blend at 5, border at 6.
    EXPECT_PIXEL(surface.get(), rect.x + 4, rect.y + 4, GROUND);
    EXPECT_NE(pixel(surface.get(), rect.x + 5, rect.y + 5), GROUND);
    EXPECT_PIXEL(surface.get(), rect.x + 6, rect.y + 6, COLORS.PANEL_BORDER);
    EXPECT_TRUE(frame_probe::same_box(
        frame_probe::ink_on_screen(surface.get(), rect.inflate(-8, -8), COLORS.WHITE, COLORS.BLACK),
        frame_probe::expected_ink(font_.get(), "아침", byeorisom::Anchor::center, rect.center()),
        0));
}

TEST_F(FontHelpers, ButtonWithoutLabelIsBareAndAWideLabelSpills) {
    SurfacePtr surface = make_surface(700, 300);
    const Rect bare{100, 20, 200, 80};
    byeorisom::draw_button(surface.get(), bare, "", font_.get(), COLORS.WHITE, COLORS.PANEL_BORDER,
                           COLORS.BLACK);
    EXPECT_FALSE(
        frame_probe::ink_on_screen(surface.get(), bare.inflate(-8, -8), COLORS.WHITE, COLORS.BLACK)
            .found);
    const Rect narrow{300, 150, 60, 80};
    byeorisom::draw_button(surface.get(), narrow, "가나다라마", font_.get(), COLORS.WHITE,
                           COLORS.PANEL_BORDER, COLORS.BLACK);
    const frame_probe::InkBox ink =
        frame_probe::ink_on_screen(surface.get(), {0, 150, 700, 80}, GROUND, COLORS.BLACK);
    ASSERT_TRUE(ink.found);
    EXPECT_LT(ink.left, narrow.x);
    EXPECT_GE(ink.right, narrow.right());
}

TEST(Panel, DefaultsToRadius20AndBorder2) {
    SurfacePtr surface = make_surface(300, 200);
    const Rect rect{20, 20, 200, 120};
    byeorisom::draw_panel(surface.get(), rect, COLORS.WHITE, COLORS.PANEL_BORDER);
    EXPECT_PIXEL(surface.get(), rect.x, rect.y + 60, COLORS.PANEL_BORDER);
    EXPECT_PIXEL(surface.get(), rect.x + 1, rect.y + 60, COLORS.PANEL_BORDER);
    EXPECT_PIXEL(surface.get(), rect.x + 2, rect.y + 60, COLORS.WHITE);
    EXPECT_PIXEL(surface.get(), rect.x + 100, rect.bottom() - 2, COLORS.PANEL_BORDER);
    EXPECT_PIXEL(surface.get(), rect.x + 100, rect.bottom() - 3, COLORS.WHITE);
    // Radius 20: step 5 of the diagonal is still clear (it is a blend at radius 18).
    EXPECT_PIXEL(surface.get(), rect.x + 5, rect.y + 5, GROUND);
    EXPECT_PIXEL(surface.get(), rect.x + 6, rect.y + 6, COLORS.PANEL_BORDER);
    EXPECT_PIXEL(surface.get(), rect.x + 10, rect.y + 10, COLORS.WHITE);
}

TEST(Grid, LaysOutRowByRowInColumns) {
    struct Case {
        const char* name;
        Rect area;
        int count;
        int columns;
        std::optional<int> item_height;
        int gap;
        std::vector<Rect> rects;
    };
    const Case cases[] = {
        {"five in two columns",
         {10, 20, 100, 50},
         5,
         2,
         std::nullopt,
         10,
         {{10, 20, 45, 10},
          {65, 20, 45, 10},
          {10, 40, 45, 10},
          {65, 40, 45, 10},
          {10, 60, 45, 10}}},
        {"a given item height",
         {0, 0, 90, 500},
         3,
         3,
         40,
         16,
         {{0, 0, 19, 40}, {35, 0, 19, 40}, {70, 0, 19, 40}}},
        {"default gap 16",
         {0, 0, 116, 100},
         2,
         2,
         std::nullopt,
         16,
         {{0, 0, 50, 100}, {66, 0, 50, 100}}},
        {"nothing to lay out", {0, 0, 100, 100}, 0, 2, std::nullopt, 16, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(byeorisom::get_grid_rects(c.area, c.count, c.columns, c.item_height, c.gap),
                  c.rects)
            << c.name;
    }
    EXPECT_EQ(byeorisom::get_grid_rects({0, 0, 116, 100}, 2, 2),
              (std::vector<Rect>{{0, 0, 50, 100}, {66, 0, 50, 100}}));
}

TEST(TextPictures, EmptyTextDrawsNothing) {
    ASSERT_EQ(TTF_Init(), 0);
    FontPtr font = byeorisom::open_builtin_font(30);
    EXPECT_FALSE(byeorisom::render_text(font.get(), "", COLORS.BLACK));
    EXPECT_EQ(byeorisom::text_width(font.get(), ""), 0);
    SurfacePtr surface = make_surface(50, 50);
    byeorisom::blit(surface.get(), nullptr, {0, 0});
    byeorisom::draw_wrapped_text(surface.get(), "  ", font.get(), COLORS.BLACK, {0, 0, 50, 50});
    EXPECT_FALSE(
        frame_probe::ink_on_screen(surface.get(), {0, 0, 50, 50}, GROUND, COLORS.BLACK).found);
    font.reset();
    TTF_Quit();
}

}  // namespace
