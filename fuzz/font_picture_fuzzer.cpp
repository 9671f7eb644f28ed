// Fuzzes data files that exist but hold anything: the bytes become the first font candidate,
// opened through the font chain and used on a Korean line, and a picture, loaded and fitted
// into a square. The chain always gives a font that lays out the title; a picture comes
// back fitted or not at all; nothing crashes.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "choice_engine.hpp"
#include "fuzz_check.hpp"
#include "platform_utils.hpp"

namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(file.good(), "cannot write the data file");
}

// The resource base the game would read: assets/fonts/ and assets/icons/ in a folder of
// this run's own.
const fs::path& resource_base() {
    static const byeorisom::fuzz::WorkFolder folder("byeorisom-assets-fuzz");
    static const bool made = [] {
        fs::create_directories(folder.path() / "assets" / "fonts");
        fs::create_directories(folder.path() / "assets" / "icons");
        return true;
    }();
    (void)made;
    return folder.path();
}

void check_font(const std::string& bytes, int size) {
    const fs::path& base = resource_base();
    write_file(base / "assets" / "fonts" / "malgun.ttf", bytes);
    // A family no system has, so a broken file falls through to the font built in.
    byeorisom::FontPtr font = byeorisom::load_ui_font_from(base.string(), "nosuchfamily", size);
    FUZZ_CHECK(font != nullptr, "the font chain always gives a font");
    int title_width = 0;
    int title_height = 0;
    FUZZ_CHECK(
        TTF_SizeUTF8(font.get(), "벼리솜 1", &title_width, &title_height) == 0 && title_width > 0,
        "the font chain gives a font that can lay out the title");
    const std::string line = "벼리솜: 혈압약은 아침 식사 후에 드세요.";
    byeorisom::SurfacePtr picture = byeorisom::render_text(font.get(), line, {50, 54, 50});
    if (picture) {
        FUZZ_CHECK(picture->w >= 0 && picture->h >= 0, "a rendered line has a size");
    }
    FUZZ_CHECK(byeorisom::text_width(font.get(), line) >= 0, "a measured width is not negative");
    (void)byeorisom::line_skip(font.get());
}

void check_picture(const std::string& bytes, int max_size) {
    // Pictures are cached by name and size for the run: every input gets a name of its own.
    static std::uint64_t inputs = 0;
    const std::string name = "picture-" + std::to_string(++inputs) + ".png";
    const fs::path path = resource_base() / "assets" / "icons" / name;
    write_file(path, bytes);
    SDL_Surface* picture = byeorisom::load_icon_from(resource_base().string(), name, max_size);
    fs::remove(path);
    if (picture != nullptr) {
        FUZZ_CHECK(
            picture->w >= 1 && picture->h >= 1 && picture->w <= max_size && picture->h <= max_size,
            "a picture is fitted into its square");
        FUZZ_CHECK(picture->format->BytesPerPixel == 4 && picture->format->Amask != 0,
                   "a picture carries per-pixel alpha");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const int font_size = data.ConsumeIntegralInRange(1, 160);
    const int max_size = data.ConsumeIntegralInRange(1, 48);
    const std::string contents = data.ConsumeRemainingBytesAsString();
    check_font(contents, font_size);
    check_picture(contents, max_size);
    return 0;
}
