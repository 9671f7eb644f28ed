// Pictures for the games of the family that show them: loaded once per (name, size),
// shrunk smoothly to fit, and kept for the whole run; a failed load is remembered too.
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "choice_engine.hpp"
#include "platform_utils.hpp"

namespace byeorisom {

namespace {
// Keyed by (file name, size limit); an empty entry records a failed load.
std::map<std::pair<std::string, int>, SurfacePtr> IMAGE_CACHE;

// The most pixels a picture may claim: its decoded copy (four bytes a pixel) stays within
// what a tablet can spare. 16 million is a 4096 x 4096 picture.
constexpr std::uint64_t ICON_PIXEL_LIMIT = 4096ull * 4096;

std::uint32_t big_endian(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t k) { return std::uint32_t{std::uint8_t(bytes[at + k])}; };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

std::uint32_t little_endian(std::string_view bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int k = count - 1; k >= 0; --k) {
        value = value << 8 | std::uint8_t(bytes[at + static_cast<std::size_t>(k)]);
    }
    return value;
}

bool pixels_allowed(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width * height <= ICON_PIXEL_LIMIT;
}

// A PNG whose chunks all lie inside the file up to its end chunk, and whose header claims
// no more pixels than allowed: the decoder reads on past the end of a cut-off file, where
// it may never stop.
bool sound_png(std::string_view bytes) {
    for (std::size_t at = 8;;) {
        // Length, type, data and check sum.
        if (bytes.size() - at < 12 || big_endian(bytes, at) > bytes.size() - at - 12) {
            return false;
        }
        const std::uint32_t length = big_endian(bytes, at);
        const std::string_view type = bytes.substr(at + 4, 4);
        if (at == 8 && (type != "IHDR" || length != 13 ||
                        !pixels_allowed(big_endian(bytes, at + 8), big_endian(bytes, at + 12)))) {
            return false;
        }
        if (type == "IEND") {
            return true;
        }
        at += 12 + std::size_t{length};
    }
}

// The size a JPEG's frame header claims, or none before the file ends.
std::optional<std::pair<std::uint32_t, std::uint32_t>> jpeg_size(std::string_view bytes) {
    for (std::size_t at = 2; at + 9 <= bytes.size();) {
        if (std::uint8_t(bytes[at]) != 0xFF) {
            return std::nullopt;
        }
        const std::uint8_t marker = std::uint8_t(bytes[at + 1]);
        const std::size_t length =
            std::size_t{std::uint8_t(bytes[at + 2])} << 8 | std::uint8_t(bytes[at + 3]);
        // Start-of-frame markers, all but the table and restart markers among C0 to CF.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            const std::uint32_t height =
                std::uint32_t{std::uint8_t(bytes[at + 5])} << 8 | std::uint8_t(bytes[at + 6]);
            const std::uint32_t width =
                std::uint32_t{std::uint8_t(bytes[at + 7])} << 8 | std::uint8_t(bytes[at + 8]);
            return std::pair{width, height};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

// A GIF whose screen and first image both claim no more pixels than allowed: the decoder
// reserves memory for the image's own size, which may be far larger than the screen's.
bool sound_gif(std::string_view bytes) {
    if (bytes.size() < 13 ||
        !pixels_allowed(little_endian(bytes, 6, 2), little_endian(bytes, 8, 2))) {
        return false;
    }
    const auto colour_table = [](std::uint8_t flags) {
        return (flags & 0x80) ? std::size_t{3} << ((flags & 0x07) + 1) : std::size_t{0};
    };
    std::size_t at = 13 + colour_table(std::uint8_t(bytes[10]));
    while (at < bytes.size()) {
        const std::uint8_t block = std::uint8_t(bytes[at]);
        if (block == 0x2C) {
            return bytes.size() - at >= 10 &&
                   pixels_allowed(little_endian(bytes, at + 5, 2), little_endian(bytes, at + 7, 2));
        }
        if (block != 0x21) {
            return false;
        }
        // An extension: its label, then sub-blocks until one of length zero.
        at += 2;
        while (at < bytes.size() && bytes[at] != 0) {
            at += 1 + std::size_t{std::uint8_t(bytes[at])};
        }
        ++at;
    }
    return false;
}

// Whether the picture may go to the decoder: one whose header claims more pixels than
// allowed is refused before the decoder reserves memory for it. Formats whose header is
// not read here go to the decoder as they are.
bool picture_allowed(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string contents{std::istreambuf_iterator<char>(file),
                               std::istreambuf_iterator<char>()};
    const std::string_view bytes = contents;
    if (bytes.starts_with("\x89PNG\r\n\x1A\n")) {
        return sound_png(bytes);
    }
    if (bytes.starts_with("\xFF\xD8")) {
        const auto size = jpeg_size(bytes);
        return size && pixels_allowed(size->first, size->second);
    }
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) {
        return sound_gif(bytes);
    }
    if (bytes.starts_with("BM") && bytes.size() >= 26) {
        // Height is negative for pictures stored top row first.
        const auto height = static_cast<std::int32_t>(little_endian(bytes, 22, 4));
        const std::uint64_t rows =
            height < 0 ? 0ull - static_cast<std::int64_t>(height) : std::uint64_t(height);
        return pixels_allowed(little_endian(bytes, 18, 4), rows);
    }
    return !bytes.empty();
}

// For one axis: which source pixels each target pixel averages, and with what weight
// (the share of the source pixel that falls under it, over the target pixel's width).
struct Tap {
    int source;
    float weight;
};

std::vector<std::vector<Tap>> area_taps(int source_size, int target_size) {
    const double step = static_cast<double>(source_size) / target_size;
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(target_size));
    for (int t = 0; t < target_size; ++t) {
        const double begin = t * step;
        const double end = std::min<double>(source_size, (t + 1) * step);
        for (int s = static_cast<int>(begin); s < end; ++s) {
            const double overlap = std::min<double>(s + 1, end) - std::max<double>(s, begin);
            if (overlap > 0) {
                taps[t].push_back({s, static_cast<float>(overlap / step)});
            }
        }
    }
    return taps;
}

// Shrinks an ARGB8888 picture by averaging every source pixel under each target pixel,
// so fine detail turns into its mean colour instead of flickering between samples.
// Colours are weighed by their alpha, so transparent surroundings do not darken edges.
SurfacePtr shrink_smooth(SDL_Surface* source, int width, int height) {
    SurfacePtr target{
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)};
    if (!target || SDL_LockSurface(source) != 0) {
        return nullptr;
    }
    const auto columns = area_taps(source->w, width);
    const auto rows = area_taps(source->h, height);
    // Pass one: every source row shrunk across, as alpha-weighted RGBA.
    std::vector<float> across(static_cast<std::size_t>(width) * source->h * 4, 0.0f);
    for (int y = 0; y < source->h; ++y) {
        const auto* line =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * source->pitch);
        for (int x = 0; x < width; ++x) {
            float* out = &across[(static_cast<std::size_t>(y) * width + x) * 4];
            for (const Tap& tap : columns[x]) {
                const Uint32 pixel = line[tap.source];
                const float alpha = static_cast<float>(pixel >> 24) * tap.weight;
                out[0] += static_cast<float>((pixel >> 16) & 0xFF) * alpha;
                out[1] += static_cast<float>((pixel >> 8) & 0xFF) * alpha;
                out[2] += static_cast<float>(pixel & 0xFF) * alpha;
                out[3] += alpha;
            }
        }
    }
    SDL_UnlockSurface(source);
    // Pass two: down each column, then back from alpha-weighted to plain colour.
    SDL_LockSurface(target.get());
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) +
                                               static_cast<std::ptrdiff_t>(y) * target->pitch);
        for (int x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (const Tap& tap : rows[y]) {
                const float* in = &across[(static_cast<std::size_t>(tap.source) * width + x) * 4];
                for (int c = 0; c < 4; ++c) {
                    sum[c] += in[c] * tap.weight;
                }
            }
            const auto channel = [](float value) {
                return static_cast<Uint32>(std::clamp(std::lround(value), 0L, 255L));
            };
            const float alpha = sum[3];
            const Uint32 a = channel(alpha);
            const Uint32 r = alpha > 0 ? channel(sum[0] / alpha) : 0;
            const Uint32 g = alpha > 0 ? channel(sum[1] / alpha) : 0;
            const Uint32 b = alpha > 0 ? channel(sum[2] / alpha) : 0;
            line[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    SDL_UnlockSurface(target.get());
    return target;
}
}  // namespace

IconSize fitted_icon_size(int width, int height, int max_size) {
    const double scale = std::min(
        {static_cast<double>(max_size) / width, static_cast<double>(max_size) / height, 1.0});
    if (scale >= 1.0) {
        return {width, height};
    }
    return {std::max(1, static_cast<int>(width * scale)),
            std::max(1, static_cast<int>(height * scale))};
}

SDL_Surface* load_icon(const std::string& file_name, int max_size) {
    return load_icon_from(resource_base(), file_name, max_size);
}

SDL_Surface* load_icon_from(const std::string& base_dir, const std::string& file_name,
                            int max_size) {
    const auto key = std::make_pair(file_name, max_size);
    if (const auto found = IMAGE_CACHE.find(key); found != IMAGE_CACHE.end()) {
        return found->second.get();
    }
    SurfacePtr& entry = IMAGE_CACHE[key];
    const std::string path =
        (std::filesystem::path(base_dir) / "assets" / "icons" / file_name).string();
    if (!picture_allowed(path)) {
        return nullptr;
    }
    SurfacePtr loaded{IMG_Load(path.c_str())};
    if (!loaded || loaded->w <= 0 || loaded->h <= 0) {
        return nullptr;
    }
    // 32-bit with alpha, so it blends and can be filtered.
    SurfacePtr converted{SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0)};
    if (!converted) {
        return nullptr;
    }
    const IconSize size = fitted_icon_size(converted->w, converted->h, max_size);
    if (size.width != converted->w || size.height != converted->h) {
        converted = shrink_smooth(converted.get(), size.width, size.height);
        if (!converted) {
            return nullptr;
        }
    }
    SDL_SetSurfaceBlendMode(converted.get(), SDL_BLENDMODE_BLEND);
    entry = std::move(converted);
    return entry.get();
}

}  // namespace byeorisom
