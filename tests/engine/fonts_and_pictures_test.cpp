// Fonts and pictures: which font file is a candidate, the fallback chain from a file to
// the system font to the built-in one, the system lookup that must not accept a stand-in,
// and pictures fitted into a square, shrunk smoothly and cached by (name, size).
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "builtin_font.hpp"
#include "choice_engine.hpp"
#include "engine/frame_probe.hpp"
#include "language.hpp"
#include "levels.hpp"
#include "platform_utils.hpp"

namespace {

namespace fs = std::filesystem;
using byeorisom::FontPtr;
using byeorisom::IconSize;
using byeorisom::SurfacePtr;
using frame_probe::TempDir;

constexpr Uint32 CJK_IDEOGRAPH_ONE = 0x4E00;  // in the system's full font, not in our subset

void write_file(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void write_builtin_font(const fs::path& path) {
    const auto bytes = byeorisom::builtin_font_bytes();
    write_file(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

TEST(FittedIconSize, ShrinksIntoTheSquareAndNeverEnlarges) {
    struct Case {
        int width, height, max_size;
        IconSize fitted;
    };
    const Case cases[] = {
        {600, 400, 260, {260, 173}}, {400, 600, 260, {173, 260}}, {200, 100, 300, {200, 100}},
        {1000, 10, 256, {256, 2}},   {3000, 3, 72, {72, 1}},      {3, 3000, 72, {1, 72}},
        {519, 519, 72, {71, 71}},  // 519 * (72 / 519) is just below 72 in double precision
        {72, 72, 72, {72, 72}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(byeorisom::fitted_icon_size(c.width, c.height, c.max_size), c.fitted)
            << c.width << "x" << c.height << " into " << c.max_size;
    }
}

class Pictures : public ::testing::Test {
  protected:
    // An opaque picture in the icons folder, each pixel from `color_at`.
    template <typename ColorAt>
    void write_png(const std::string& name, int width, int height, ColorAt color_at) {
        SurfacePtr surface{
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const SDL_Color c = color_at(x, y);
                const Uint32 value = SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a);
                SDL_memcpy(static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 4,
                           &value, 4);
            }
        }
        fs::create_directories(icons());
        ASSERT_EQ(IMG_SavePNG(surface.get(), (icons() / name).string().c_str()), 0);
    }
    void write_plain(const std::string& name, int width, int height) {
        write_png(name, width, height, [](int, int) { return SDL_Color{10, 120, 200, 255}; });
    }
    fs::path icons() const { return base.path() / "assets" / "icons"; }
    SDL_Surface* load(const std::string& name, int max_size) {
        return byeorisom::load_icon_from(base.path().string(), name, max_size);
    }

    TempDir base;
};

TEST_F(Pictures, SameNameAndSizeComesFromTheCacheWithoutTheFile) {
    write_plain("cache_600x400.png", 600, 400);
    SDL_Surface* large = load("cache_600x400.png", 260);
    SDL_Surface* small = load("cache_600x400.png", 100);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_NE(large, small) << "two sizes are two pictures";
    EXPECT_EQ((IconSize{large->w, large->h}), (IconSize{260, 173}));
    EXPECT_EQ((IconSize{small->w, small->h}), (IconSize{100, 66}));

    fs::remove(icons() / "cache_600x400.png");
    EXPECT_EQ(load("cache_600x400.png", 260), large);
    EXPECT_EQ(load("cache_600x400.png", 100), small);
    EXPECT_EQ(load("cache_600x400.png", 50), nullptr) << "a new size reads the file again";
}

TEST_F(Pictures, FailedNameStaysFailedForThatSize) {
    EXPECT_EQ(load("late.png", 80), nullptr);
    write_plain("late.png", 40, 40);
    EXPECT_EQ(load("late.png", 80), nullptr) << "the failure is remembered";
    EXPECT_NE(load("late.png", 81), nullptr) << "another size is another key";

    write_file(icons() / "broken.png", "not a picture at all");
    EXPECT_EQ(load("broken.png", 80), nullptr);
    EXPECT_EQ(byeorisom::load_icon("no_such_picture.png", 80), nullptr);
}

TEST_F(Pictures, PictureThatFitsKeepsItsSizeAndPixels) {
    write_png("small_40x20.png", 40, 20, [](int x, int y) {
        return SDL_Color{static_cast<Uint8>(x * 6), static_cast<Uint8>(y * 12), 77, 255};
    });
    SDL_Surface* picture = load("small_40x20.png", 300);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ((IconSize{picture->w, picture->h}), (IconSize{40, 20}));
    EXPECT_EQ(frame_probe::pixel(picture, 39, 19), (byeorisom::Color{234, 228, 77}));
}

TEST_F(Pictures, ShrinkingAveragesFineDetailSmoothly) {
    // Thin dark lines, one pixel wide and eight apart, shrunk eightfold: each pixel holds
    // one line's share of darkness. Sampling a few source pixels per target pixel would
    // miss the lines altogether (all white) or hit them (black stripes).
    write_png("thin_lines.png", 256, 256, [](int x, int) {
        const Uint8 v = x % 8 == 0 ? 0 : 255;
        return SDL_Color{v, v, v, 255};
    });
    SDL_Surface* lines = load("thin_lines.png", 32);
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ((IconSize{lines->w, lines->h}), (IconSize{32, 32}));
    for (int y = 0; y < lines->h; ++y) {
        for (int x = 0; x < lines->w; ++x) {
            ASSERT_NEAR(frame_probe::pixel(lines, x, y).r, 255 * 7 / 8, 2)
                << "at (" << x << ", " << y << ")";
        }
    }
    // A one-pixel checkerboard shrunk by 2.5 turns grey everywhere.
    write_png("checker.png", 90, 90, [](int x, int y) {
        const Uint8 v = (x + y) % 2 == 0 ? 0 : 255;
        return SDL_Color{v, v, v, 255};
    });
    SDL_Surface* picture = load("checker.png", 36);
    ASSERT_NE(picture, nullptr);
    for (int y = 0; y < picture->h; ++y) {
        for (int x = 0; x < picture->w; ++x) {
            const byeorisom::Color c = frame_probe::pixel(picture, x, y);
            ASSERT_TRUE(c.r > 90 && c.r < 165) << "at (" << x << ", " << y << "): " << int(c.r);
        }
    }
    // Half opaque red, half transparent: the mix stays red, half see-through, not darkened.
    write_png("half_red.png", 40, 40, [](int x, int) {
        return x < 20 ? SDL_Color{255, 0, 0, 255} : SDL_Color{0, 0, 0, 0};
    });
    SDL_Surface* dot = load("half_red.png", 1);
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(frame_probe::pixel(dot, 0, 0), (byeorisom::Color{255, 0, 0}));
    EXPECT_NEAR(frame_probe::alpha(dot, 0, 0), 128, 1);
}

TEST(FontPath, FirstExistingCandidateInOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"assets/fonts/malgun.ttf wins",
         {"assets/fonts/malgun.ttf", "malgun.ttf", "NotoSansKR-VF.ttf"},
         "assets/fonts/malgun.ttf"},
        {"then malgun.ttf at the base", {"malgun.ttf", "NotoSansKR-VF.ttf"}, "malgun.ttf"},
        {"then NotoSansKR-VF.ttf at the base", {"NotoSansKR-VF.ttf"}, "NotoSansKR-VF.ttf"},
        {"NotoSansKR-VF.ttf under assets/fonts is not a candidate",
         {"assets/fonts/NotoSansKR-VF.ttf"},
         std::nullopt},
        {"no files", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        TempDir base;
        for (const std::string& file : c.files) {
            write_file(base.path() / file, "x");
        }
        const auto expected = c.found ? std::optional((base.path() / *c.found).string())
                                      : std::optional<std::string>();
        EXPECT_EQ(byeorisom::get_font_path(base.path().string()), expected) << c.name;
    }
    // Any file-system entry counts, a folder too.
    TempDir base;
    fs::create_directories(base.path() / "malgun.ttf");
    EXPECT_EQ(byeorisom::get_font_path(base.path().string()),
              (base.path() / "malgun.ttf").string());
}

TEST(FontName, SystemFontByPlatform) {
    const std::pair<const char*, const char*> cases[] = {{"win32", "malgungothic"},
                                                         {"darwin", "applegothic"},
                                                         {"linux", "notosanscjkkr"},
                                                         {"emscripten", "notosanscjkkr"},
                                                         {"freebsd14", "notosanscjkkr"}};
    for (const auto& [platform, name] : cases) {
        EXPECT_EQ(byeorisom::get_font_name(platform), name) << platform;
    }
}

class FontChain : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(TTF_Init(), 0); }
    void TearDown() override { TTF_Quit(); }

    static bool is_system_font(TTF_Font* font) {
        return TTF_GlyphIsProvided32(font, CJK_IDEOGRAPH_ONE) != 0;
    }
    static std::string family(TTF_Font* font) {
        const char* name = TTF_FontFaceFamilyName(font);
        return name ? name : "";
    }
};

TEST_F(FontChain, SystemLookupTakesOnlyTheAskedFamily) {
    FontPtr noto = byeorisom::open_system_font("notosanscjkkr", 30);
    ASSERT_TRUE(noto) << "fonts-noto-cjk should be installed";
    EXPECT_EQ(family(noto.get()), "Noto Sans CJK KR");
    // Fontconfig offers some other font for any name; that one must not count.
    EXPECT_FALSE(byeorisom::open_system_font("nosuchfamilyanywhere", 30));
    EXPECT_FALSE(byeorisom::open_system_font("", 30));
}

TEST_F(FontChain, BuiltInFontOpensAtAnySize) {
    for (int size : {1, 6, 28, 34, 49, 67, 300}) {
        FontPtr font = byeorisom::open_builtin_font(size);
        ASSERT_TRUE(font) << "size " << size;
        EXPECT_GT(TTF_FontHeight(font.get()), 0) << "size " << size;
        EXPECT_FALSE(is_system_font(font.get())) << "the subset should lack U+4E00";
    }
}

TEST_F(FontChain, CandidateFileThenSystemFontThenBuiltIn) {
    {
        // A readable candidate is used (our subset, told apart by its missing ideograph).
        TempDir base;
        write_builtin_font(base.path() / "assets/fonts/malgun.ttf");
        FontPtr font = byeorisom::load_ui_font_from(base.path().string(), "notosanscjkkr", 49);
        ASSERT_TRUE(font);
        EXPECT_FALSE(is_system_font(font.get())) << "the candidate file should be used";
    }
    {
        // A broken first candidate goes to the system font, not to the next candidate.
        TempDir base;
        write_file(base.path() / "assets/fonts/malgun.ttf", "this is no font");
        write_builtin_font(base.path() / "malgun.ttf");
        FontPtr font = byeorisom::load_ui_font_from(base.path().string(), "notosanscjkkr", 49);
        ASSERT_TRUE(font);
        EXPECT_TRUE(is_system_font(font.get())) << "expected the system font";
        EXPECT_EQ(family(font.get()), "Noto Sans CJK KR");
    }
    {
        TempDir base;
        FontPtr font = byeorisom::load_ui_font_from(base.path().string(), "notosanscjkkr", 49);
        ASSERT_TRUE(font);
        EXPECT_TRUE(is_system_font(font.get())) << "no candidate: the system font";
    }
    // Whatever the real data folder holds, the game's own chain gives a font.
    for (int size : {28, 49, 67}) {
        EXPECT_TRUE(byeorisom::load_ui_font(size)) << "size " << size;
    }
}

// Every character of every text the game can show, as code points.
std::set<Uint32> game_code_points() {
    std::vector<std::string> texts{
        std::string(byeorisom::GAME_TITLE), std::string(byeorisom::GAME_SUBTITLE),
        std::string(byeorisom::LICENSE_TEXT), "이번 단계 점수 전체 점수 / 0123456789"};
    for (const auto& [key, text] : byeorisom::TRANSLATIONS) {
        texts.emplace_back(text);
    }
    byeorisom::LevelManager levels(11);
    for (int level = 0; level < byeorisom::TOTAL_LEVELS; ++level) {
        levels.start_level(level);
        for (const auto& study : levels.study_screens) {
            texts.push_back(study.title);
            texts.insert(texts.end(), study.lines.begin(), study.lines.end());
        }
        for (const auto& trial : levels.trials) {
            texts.push_back(trial.prompt);
            texts.insert(texts.end(), trial.options.begin(), trial.options.end());
        }
    }
    std::set<Uint32> code_points;
    for (const std::string& text : texts) {
        for (std::size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            Uint32 cp = length == 1 ? lead : lead & (0x7F >> length);
            for (int k = 1; k < length; ++k) {
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            }
            if (cp > 0x20) {
                code_points.insert(cp);
            }
            i += static_cast<std::size_t>(length);
        }
    }
    return code_points;
}

TEST_F(FontChain, WithNoFileAndNoSystemFontTheBuiltInFontHasEveryCharacter) {
    TempDir base;
    FontPtr font = byeorisom::load_ui_font_from(base.path().string(), "nosuchfamilyanywhere", 49);
    ASSERT_TRUE(font);
    EXPECT_FALSE(is_system_font(font.get()));
    const std::set<Uint32> wanted = game_code_points();
    ASSERT_GT(wanted.size(), 200u);
    std::vector<Uint32> missing;
    for (Uint32 cp : wanted) {
        if (TTF_GlyphIsProvided32(font.get(), cp) == 0) {
            missing.push_back(cp);
        }
    }
    EXPECT_EQ(missing, std::vector<Uint32>{});
}

}  // namespace

// Any picture the decoder reads is shown, shrunk to fit; a limit of 0 or below gives one
// pixel. Only a header claiming more pixels than the decoder may hold is refused, unread.
TEST_F(Pictures, AnyReadablePictureFitsAndHugeHeadersAreRefused) {
    write_plain("wide.png", 5000, 10);
    {
        SurfacePtr bmp{SDL_CreateRGBSurfaceWithFormat(0, 300, 200, 32, SDL_PIXELFORMAT_ARGB8888)};
        SDL_FillRect(bmp.get(), nullptr, SDL_MapRGBA(bmp->format, 10, 120, 200, 255));
        ASSERT_EQ(SDL_SaveBMP(bmp.get(), (icons() / "plain.bmp").string().c_str()), 0);
    }
    // The same files with headers that claim 70000 x 70000 pixels.
    const auto patched = [&](const std::string& from, const std::string& to, std::size_t width_at,
                             std::size_t height_at, bool big_endian) {
        std::ifstream in(icons() / from, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (const std::size_t at : {width_at, height_at}) {
            const std::uint32_t value = 70000;
            for (int k = 0; k < 4; ++k) {
                bytes[at + static_cast<std::size_t>(k)] =
                    static_cast<char>(value >> (big_endian ? 24 - 8 * k : 8 * k));
            }
        }
        write_file(icons() / to, bytes);
    };
    patched("wide.png", "huge.png", 16, 20, true);
    patched("plain.bmp", "huge.bmp", 18, 22, false);

    struct Case {
        const char* name;
        int max_size;
        std::optional<IconSize> size;
    };
    const std::vector<Case> cases{
        {"wide.png", 256, IconSize{256, 1}}, {"plain.bmp", 150, IconSize{150, 100}},
        {"plain.bmp", 0, IconSize{1, 1}},    {"plain.bmp", -5, IconSize{1, 1}},
        {"huge.png", 256, std::nullopt},     {"huge.bmp", 256, std::nullopt},
    };
    for (const Case& c : cases) {
        SDL_Surface* picture = load(c.name, c.max_size);
        const std::optional<IconSize> got =
            picture ? std::optional<IconSize>(IconSize{picture->w, picture->h}) : std::nullopt;
        EXPECT_EQ(got.has_value(), c.size.has_value()) << c.name << " at " << c.max_size;
        if (got && c.size) {
            EXPECT_EQ(*got, *c.size) << c.name << " at " << c.max_size;
        }
    }
}
