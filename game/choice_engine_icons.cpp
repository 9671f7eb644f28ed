// Pictures for the games of the family that show them: loaded once per (name, size),
// shrunk smoothly to fit, and kept for the whole run; a failed load is remembered too.
#include <SDL_image.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "choice_engine.hpp"
#include "platform_utils.hpp"

namespace byeorisom {

namespace {
// Keyed by (file name, size limit); an empty entry records a failed load.
std::map<std::pair<std::string, int>, SurfacePtr> IMAGE_CACHE;

// Pictures are PNG files no larger than this each way.
constexpr std::uint32_t ICON_SOURCE_LIMIT = 4096;
constexpr std::uintmax_t ICON_FILE_LIMIT = 32 << 20;  // bytes

// Whether a file is a PNG whose chunks all lie inside it up to its end chunk, showing a
// picture no larger than ICON_SOURCE_LIMIT. The decoder reserves memory for whatever size
// the header claims, and reads on past the end of a cut-off file, where it may never stop.
bool sound_png(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > ICON_FILE_LIMIT) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    static constexpr std::string_view SIGNATURE = "\x89PNG\r\n\x1A\n";
    if (bytes.compare(0, SIGNATURE.size(), SIGNATURE) != 0) {
        return false;
    }
    const auto big_endian = [&](std::size_t at) {
        const auto byte = [&](std::size_t k) { return std::uint32_t{std::uint8_t(bytes[at + k])}; };
        return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    };
    for (std::size_t at = SIGNATURE.size();;) {
        // Length, type, data and check sum.
        if (bytes.size() - at < 12 || big_endian(at) > bytes.size() - at - 12) {
            return false;
        }
        const std::uint32_t length = big_endian(at);
        const std::string_view type = std::string_view(bytes).substr(at + 4, 4);
        if (at == SIGNATURE.size()) {
            if (type != "IHDR" || length != 13) {
                return false;
            }
            const std::uint32_t width = big_endian(at + 8);
            const std::uint32_t height = big_endian(at + 12);
            if (width == 0 || height == 0 || width > ICON_SOURCE_LIMIT ||
                height > ICON_SOURCE_LIMIT) {
                return false;
            }
        }
        if (type == "IEND") {
            return true;
        }
        at += 12 + std::size_t{length};
    }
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
    if (max_size <= 0) {
        return nullptr;
    }
    const std::string path =
        (std::filesystem::path(base_dir) / "assets" / "icons" / file_name).string();
    if (!sound_png(path)) {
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
