// Tests of the integer geometry the screens stand on: rectangles and how they round
// halves, arrow-key focus moves and the focus ring, the question board with its option
// buttons, and the level study screen.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "board_layout.hpp"
#include "constants.hpp"
#include "core/test_printers.hpp"
#include "keyboard_nav.hpp"
#include "rect.hpp"

namespace byeorisom {
namespace {

constexpr std::array<ArrowKey, 4> ALL_KEYS{ArrowKey::left, ArrowKey::right, ArrowKey::up,
                                           ArrowKey::down};
constexpr std::array<const char*, 4> KEY_NAMES{"Left", "Right", "Up", "Down"};

// ---- rectangles ----

TEST(Rect, HalvesRoundDown) {
    struct Case {
        int value;
        int half;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {4, 2}, {5, 2}, {-1, -1}, {-4, -2}, {-5, -3}};
    for (const Case& c : cases) {
        EXPECT_EQ(half_down(c.value), c.half) << "half of " << c.value;
    }
}

TEST(Rect, DerivedEdgesAndCentres) {
    struct Case {
        Rect rect;
        int right, bottom, centerx, centery;
    };
    const Case cases[] = {
        {{10, 20, 100, 50}, 110, 70, 60, 45},
        {{0, 0, 5, 7}, 5, 7, 2, 3},  // odd sizes: the half is rounded down
        {{-11, -3, 5, 7}, -6, 4, -9, 0},
        {{160, 436, 548, 126}, 708, 562, 434, 499},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.rect));
        EXPECT_EQ(c.rect.right(), c.right);
        EXPECT_EQ(c.rect.bottom(), c.bottom);
        EXPECT_EQ(c.rect.centerx(), c.centerx);
        EXPECT_EQ(c.rect.centery(), c.centery);
        EXPECT_EQ(c.rect.center(), (Point{c.centerx, c.centery}));
        EXPECT_EQ(c.rect.midtop(), (Point{c.centerx, c.rect.y}));
        EXPECT_EQ(c.rect.topright(), (Point{c.right, c.rect.y}));
        EXPECT_EQ(c.rect.topleft(), (Point{c.rect.x, c.rect.y}));
    }
}

TEST(Rect, ContainsLeftAndTopEdgesButNotRightAndBottom) {
    struct Case {
        Rect rect;
        int px, py;
        bool inside;
    };
    const Case cases[] = {
        {{10, 20, 100, 50}, 10, 20, true},
        {{10, 20, 100, 50}, 109, 69, true},
        {{10, 20, 100, 50}, 110, 20, false},
        {{10, 20, 100, 50}, 10, 70, false},
        {{10, 20, 100, 50}, 9, 30, false},
        {{10, 20, 100, 50}, 50, 19, false},
        {{0, 0, 0, 10}, 0, 0, false},
        {{0, 0, 10, 0}, 0, 0, false},
        {{732, 586, 548, 126}, 1279, 711, true},
        {{732, 586, 548, 126}, 1280, 600, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rect.contains_point(c.px, c.py), c.inside)
            << ::testing::PrintToString(c.rect) << " at (" << c.px << ", " << c.py << ")";
    }
}

TEST(Rect, InflateGrowsAroundTheCentreAndTruncatesTheShift) {
    struct Case {
        Rect rect;
        int dx, dy;
        Rect expected;
    };
    const Case cases[] = {
        {{160, 130, 1120, 280}, -56, -56, {188, 158, 1064, 224}},  // question text area
        {{160, 436, 548, 126}, 12, 12, {154, 430, 560, 138}},      // focus ring
        {{0, 0, 20, 20}, -5, 3, {2, -1, 15, 23}},                  // -5/2 is -2, 3/2 is 1
        {{0, 0, 20, 20}, 0, 0, {0, 0, 20, 20}},
    };
    for (const Case& c : cases) {
        const Rect before = c.rect;
        EXPECT_EQ(c.rect.inflate(c.dx, c.dy), c.expected)
            << ::testing::PrintToString(c.rect) << " by (" << c.dx << ", " << c.dy << ")";
        EXPECT_EQ(c.rect, before) << "inflating changed the rectangle itself";
    }
}

TEST(Rect, AnchoredPictureLandsWithItsAnchorOnThePoint) {
    struct Case {
        int width, height;
        Anchor anchor;
        Point point;
        Rect expected;
    };
    const Case cases[] = {
        {101, 51, Anchor::center, {720, 120}, {670, 95, 101, 51}},
        {100, 50, Anchor::center, {720, 120}, {670, 95, 100, 50}},
        {80, 30, Anchor::topright, {1400, 30}, {1320, 30, 80, 30}},
        {80, 30, Anchor::midtop, {720, 300}, {680, 300, 80, 30}},
        {81, 31, Anchor::midtop, {720, 300}, {680, 300, 81, 31}},
        {80, 30, Anchor::topleft, {40, 60}, {40, 60, 80, 30}},
    };
    for (const Case& c : cases) {
        const Rect got = anchored_rect(c.width, c.height, c.anchor, c.point);
        SCOPED_TRACE(::testing::PrintToString(got));
        EXPECT_EQ(got, c.expected);
        switch (c.anchor) {
            case Anchor::center:
                EXPECT_EQ(got.center(), c.point);
                break;
            case Anchor::midtop:
                EXPECT_EQ(got.midtop(), c.point);
                break;
            case Anchor::topright:
                EXPECT_EQ(got.topright(), c.point);
                break;
            case Anchor::topleft:
                EXPECT_EQ(got.topleft(), c.point);
                break;
        }
    }
}

// ---- focus moves ----

// The option buttons of a four-option question at 1440 x 900, in option order.
const std::vector<Rect> FOUR_OPTIONS = {
    {160, 436, 548, 126}, {732, 436, 548, 126}, {160, 586, 548, 126}, {732, 586, 548, 126}};

// A small rectangle centred on (cx, cy).
Rect centred_at(int cx, int cy) {
    return {cx - 5, cy - 5, 10, 10};
}

using MoveTable = std::vector<std::array<int, 4>>;  // per index: Left, Right, Up, Down

void expect_moves(const std::vector<Rect>& rects, const MoveTable& table) {
    for (std::size_t from = 0; from < table.size(); ++from) {
        for (std::size_t k = 0; k < ALL_KEYS.size(); ++k) {
            EXPECT_EQ(move_rect_focus(rects, static_cast<int>(from), ALL_KEYS[k]), table[from][k])
                << KEY_NAMES[k] << " from " << from;
        }
    }
}

TEST(FocusMove, FourOptionsInTwoByTwo) {
    expect_moves(FOUR_OPTIONS, {{0, 1, 0, 2}, {0, 1, 1, 3}, {2, 3, 0, 2}, {2, 3, 1, 3}});
}

TEST(FocusMove, ThreeOptionsWithTheLastAloneBottomLeft) {
    const std::vector<Rect> three(FOUR_OPTIONS.begin(), FOUR_OPTIONS.begin() + 3);
    // Down from 1 and Right from 2 go to the only rectangle on that side, across columns
    // or rows.
    expect_moves(three, {{0, 1, 0, 2}, {0, 1, 1, 2}, {2, 1, 0, 2}});
}

TEST(FocusMove, TheTablesDependOnTheArrangementNotTheScreen) {
    const std::vector<Rect> small = layout_board(1100, 740, 2, 4).option_rects;
    expect_moves(small, {{0, 1, 0, 2}, {0, 1, 1, 3}, {2, 3, 0, 2}, {2, 3, 1, 3}});
}

TEST(FocusMove, DistanceAlongTheKeyOutranksDistanceAcross) {
    // From (0, 0), Right: (90, 300) is nearer along the key than (100, 0), and wins.
    const std::vector<Rect> rects = {centred_at(0, 0), centred_at(100, 0), centred_at(90, 300)};
    EXPECT_EQ(move_rect_focus(rects, 0, ArrowKey::right), 2);
    // On equal distance along, the one nearer across wins.
    const std::vector<Rect> level = {centred_at(0, 0), centred_at(100, 40), centred_at(100, -30)};
    EXPECT_EQ(move_rect_focus(level, 0, ArrowKey::right), 2);
}

TEST(FocusMove, BadOrAbsentCurrentIndexMovesFromTheFirst) {
    const std::optional<int> bad_indices[] = {9, 4, -1, std::nullopt};
    for (const std::optional<int>& current : bad_indices) {
        for (std::size_t k = 0; k < ALL_KEYS.size(); ++k) {
            EXPECT_EQ(move_rect_focus(FOUR_OPTIONS, current, ALL_KEYS[k]),
                      move_rect_focus(FOUR_OPTIONS, 0, ALL_KEYS[k]))
                << KEY_NAMES[k] << " from " << (current ? std::to_string(*current) : "absent");
        }
    }
    EXPECT_EQ(move_rect_focus(FOUR_OPTIONS, 9, ArrowKey::right), 1);
}

TEST(FocusMove, EmptyListAndSingleRectangleGiveZero) {
    for (std::size_t k = 0; k < ALL_KEYS.size(); ++k) {
        EXPECT_EQ(move_rect_focus({}, 0, ALL_KEYS[k]), 0) << KEY_NAMES[k];
        EXPECT_EQ(move_rect_focus({}, 3, ALL_KEYS[k]), 0) << KEY_NAMES[k];
        EXPECT_EQ(move_rect_focus({}, std::nullopt, ALL_KEYS[k]), 0) << KEY_NAMES[k];
        EXPECT_EQ(move_rect_focus({FOUR_OPTIONS[0]}, 0, ALL_KEYS[k]), 0) << KEY_NAMES[k];
    }
}

TEST(FocusMove, DuplicateCentresGoToTheEarlierRectangle) {
    const std::vector<Rect> rects = {centred_at(0, 0), centred_at(100, 0), centred_at(100, 0)};
    EXPECT_EQ(move_rect_focus(rects, 0, ArrowKey::right), 1);
    // From the later twin nothing lies beyond; the edge rule picks the earlier twin.
    EXPECT_EQ(move_rect_focus(rects, 2, ArrowKey::right), 1);
    EXPECT_EQ(move_rect_focus(rects, 1, ArrowKey::right), 1);
}

TEST(FocusMove, SameColumnNeverForLeftOrRightAndSameRowNeverForUpOrDown) {
    const std::vector<Rect> column = {centred_at(0, 0), centred_at(0, -1000), centred_at(0, 1000)};
    EXPECT_EQ(move_rect_focus(column, 0, ArrowKey::left), 0);
    EXPECT_EQ(move_rect_focus(column, 0, ArrowKey::right), 0);
    const std::vector<Rect> row = {centred_at(0, 0), centred_at(-1000, 0), centred_at(1000, 0)};
    EXPECT_EQ(move_rect_focus(row, 0, ArrowKey::up), 0);
    EXPECT_EQ(move_rect_focus(row, 0, ArrowKey::down), 0);
    // One pixel to the side is enough to be a candidate, however far away it lies.
    const std::vector<Rect> nudged = {centred_at(0, 0), centred_at(0, -10), centred_at(-1, -900)};
    EXPECT_EQ(move_rect_focus(nudged, 0, ArrowKey::left), 2);
}

TEST(FocusMove, AlwaysAValidIndexForEveryBoard) {
    for (int count = 1; count <= 6; ++count) {
        const std::vector<Rect> rects = layout_board(1440, 900, 2, count).option_rects;
        for (int from = -1; from <= count; ++from) {
            for (std::size_t k = 0; k < ALL_KEYS.size(); ++k) {
                const int to = move_rect_focus(rects, from, ALL_KEYS[k]);
                EXPECT_TRUE(to >= 0 && to < count)
                    << KEY_NAMES[k] << " from " << from << " of " << count << " gave " << to;
            }
        }
    }
}

TEST(FocusRing, GrowsByThePaddingAndBoundsTheCornerRadius) {
    struct Case {
        Rect button;
        Rect ring;
        int radius;
    };
    const Case cases[] = {
        {{160, 436, 548, 126}, {154, 430, 560, 138}, 18},
        {{0, 0, 10, 10}, {-6, -6, 22, 22}, 11},  // half the ring's side
        {{0, 0, 2, 2}, {-6, -6, 14, 14}, 8},     // the lower bound beats half the side, 7
    };
    for (const Case& c : cases) {
        const FocusRing ring = focus_ring_geometry(c.button);
        SCOPED_TRACE(::testing::PrintToString(c.button));
        EXPECT_EQ(ring.rect, c.ring);
        EXPECT_EQ(ring.radius, c.radius);
        EXPECT_EQ(ring.width, 4);
    }
}

// ---- question board ----

struct BoardCase {
    int width, height;
    Rect board;
    Rect prompt;
    std::array<int, 2> column_x;
    int button_width;
    std::array<int, 3> button_height;            // by number of rows, 1 to 3
    std::array<std::array<int, 3>, 3> row_tops;  // by number of rows: the top of each row
};

const BoardCase BOARD_CASES[] = {
    {1440,
     900,
     {160, 130, 1120, 280},
     {188, 158, 1064, 224},
     {160, 732},
     548,
     {126, 126, 126},
     {{{436}, {436, 586}, {436, 586, 736}}}},
    {1100,
     740,
     {40, 130, 1020, 280},
     {68, 158, 964, 224},
     {40, 562},
     498,
     // three rows are held at 88 and run past the bottom edge (660 + 88 = 748)
     {126, 121, 88},
     {{{436}, {436, 581}, {436, 548, 660}}}},
    {1300,
     800,
     {90, 130, 1120, 280},
     {118, 158, 1064, 224},
     {90, 662},
     548,
     {126, 126, 92},
     {{{436}, {436, 586}, {436, 552, 668}}}},
    // an odd board width: the right column ends one pixel short of the board (1060 < 1061)
    {1101,
     740,
     {40, 130, 1021, 280},
     {68, 158, 965, 224},
     {40, 562},
     498,
     {126, 121, 88},
     {{{436}, {436, 581}, {436, 548, 660}}}},
};

TEST(BoardLayout, BoardPromptAndButtonsForNoneToSixOptions) {
    for (const BoardCase& c : BOARD_CASES) {
        for (int count = 0; count <= 6; ++count) {
            SCOPED_TRACE(::testing::Message()
                         << c.width << " x " << c.height << ", " << count << " options");
            const BoardLayout layout = layout_board(c.width, c.height, 2, count);
            EXPECT_EQ(layout.board_rect, c.board);
            EXPECT_EQ(layout.prompt_rect, c.prompt);
            ASSERT_EQ(layout.option_rects.size(), static_cast<std::size_t>(count));
            const int rows = count == 0 ? 1 : (count + 1) / 2;
            for (int i = 0; i < count; ++i) {
                const Rect expected{c.column_x[i % 2], c.row_tops[rows - 1][i / 2], c.button_width,
                                    c.button_height[rows - 1]};
                EXPECT_EQ(layout.option_rects[i], expected) << "option " << i;
            }
        }
    }
}

TEST(BoardLayout, OddBoardWidthLeavesTheRightColumnShort) {
    const BoardLayout layout = layout_board(1101, 740, 2, 4);
    EXPECT_EQ(layout.option_rects[1].right(), 1060);
    EXPECT_EQ(layout.board_rect.right(), 1061);
}

TEST(BoardLayout, OtherColumnCountsFillRowsLeftToRight) {
    const BoardLayout layout = layout_board(1440, 900, 3, 4);
    const std::vector<Rect> expected = {
        {160, 436, 357, 126}, {541, 436, 357, 126}, {922, 436, 357, 126}, {160, 586, 357, 126}};
    EXPECT_EQ(layout.option_rects, expected);
}

// ---- level study screen ----

struct StudyCase {
    int width, height;
    int line_count;
    Rect study_board;
    Rect title;
    Rect first_line;  // its height is the line step
    int line_size;
    Rect hint;
};

StudyLayoutInput study_input(int width, int height, int line_count) {
    const FontSizes fonts = font_sizes_for_height(height);
    return {layout_board(width, height, 2, 4).board_rect,
            height,
            fonts.medium,
            fonts.small,
            true,
            -1,
            line_count};
}

TEST(StudyLayout, TitleLinesAndHintOnBothScreenEnds) {
    const StudyCase cases[] = {
        {1440,
         900,
         4,
         {160, 130, 1120, 660},
         {184, 156, 1072, 78},
         {190, 244, 1060, 82},
         49,
         {160, 806, 1120, 61}},
        {1440,
         900,
         6,
         {160, 130, 1120, 660},
         {184, 156, 1072, 78},
         {190, 244, 1060, 82},
         49,
         {160, 806, 1120, 61}},
        {1100,
         740,
         4,
         {40, 130, 1020, 500},
         {64, 156, 972, 64},
         {70, 230, 960, 68},
         40,
         {40, 646, 1020, 50}},
        {1100,
         740,
         5,
         {40, 130, 1020, 500},
         {64, 156, 972, 64},
         {70, 230, 960, 68},
         40,
         {40, 646, 1020, 50}},
        // 6 x 68 = 408 exceeds the room of 384: the step shrinks to 64 and the letters
        // grow to 42, above the medium size 40
        {1100,
         740,
         6,
         {40, 130, 1020, 500},
         {64, 156, 972, 64},
         {70, 230, 960, 64},
         42,
         {40, 646, 1020, 50}},
    };
    for (const StudyCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << " x " << c.height << ", " << c.line_count << " lines");
        const StudyLayout layout =
            layout_study_screen(study_input(c.width, c.height, c.line_count));
        EXPECT_EQ(layout.study_board, c.study_board);
        EXPECT_EQ(layout.title_rect, c.title);
        EXPECT_EQ(layout.line_step, c.first_line.height);
        EXPECT_EQ(layout.line_size, c.line_size);
        EXPECT_EQ(layout.hint_rect, c.hint);
        for (int i = 0; i < c.line_count; ++i) {
            Rect expected = c.first_line;
            expected.y += i * c.first_line.height;
            EXPECT_EQ(study_line_rect(layout, i), expected) << "line " << i;
        }
    }
}

TEST(StudyLayout, PictureAndMissingTitleChangeTheRoomAndTheFirstLine) {
    // A 200-high picture under the title leaves 660 - (52 + 78 + 214) = 316 for six lines.
    StudyLayoutInput with_picture = study_input(1440, 900, 6);
    with_picture.picture_height = 200;
    const StudyLayout pictured = layout_study_screen(with_picture);
    EXPECT_EQ(pictured.line_step, 52);
    EXPECT_EQ(pictured.line_size, 34);
    EXPECT_EQ(study_line_rect(pictured, 0), (Rect{190, 458, 1060, 52}));

    // Without a title the lines start at the board's top margin and six fit at full size.
    StudyLayoutInput untitled = study_input(1100, 740, 6);
    untitled.has_title = false;
    const StudyLayout plain = layout_study_screen(untitled);
    EXPECT_EQ(plain.line_step, 68);
    EXPECT_EQ(plain.line_size, 40);
    EXPECT_EQ(study_line_rect(plain, 0), (Rect{70, 156, 960, 68}));
}

TEST(StudyLayout, ManyLinesKeepTheSmallLetterFloors) {
    // Twelve lines in a room of 384 would get 32 each; the step stays at 28 x 1.25 = 35
    // and the letters at the small size, and the lines run past the board.
    const StudyLayout crowded = layout_study_screen(study_input(1100, 740, 12));
    EXPECT_EQ(crowded.line_step, 35);
    EXPECT_EQ(crowded.line_size, 28);
    EXPECT_EQ(study_line_rect(crowded, 11), (Rect{70, 230 + 11 * 35, 960, 35}));
}

}  // namespace
}  // namespace byeorisom
