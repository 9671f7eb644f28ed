// Pictures for the games of the family that show them: loaded once per (name, size),
// shrunk smoothly to fit, and kept for the whole run; a failed load is remembered too.
#include <SDL_image.h>

#include <map>
#include <utility>

#include "choice_engine.hpp"
#include "platform_utils.hpp"

namespace byeorisom {

namespace {
// Keyed by (file name, size limit); an empty entry records a failed load.
std::map<std::pair<std::string, int>, SurfacePtr> IMAGE_CACHE;
}  // namespace

IconSize fitted_icon_size(int width, int height, int max_size) {
    const double scale =
        std::min({static_cast<double>(max_size) / width, static_cast<double>(max_size) / height, 1.0});
    if (scale >= 1.0) {
        return {width, height};
    }
    return {std::max(1, static_cast<int>(width * scale)), std::max(1, static_cast<int>(height * scale))};
}

SDL_Surface* load_icon(const std::string& file_name, int max_size) {
    const auto key = std::make_pair(file_name, max_size);
    if (const auto found = IMAGE_CACHE.find(key); found != IMAGE_CACHE.end()) {
        return found->second.get();
    }
    SurfacePtr& entry = IMAGE_CACHE[key];
    if (max_size <= 0) {
        return nullptr;
    }
    const std::string path = get_resource_path("assets/icons/" + file_name);
    SurfacePtr loaded{IMG_Load(path.c_str())};
    if (!loaded || loaded->w <= 0 || loaded->h <= 0) {
        return nullptr;
    }
    // 32-bit with alpha, so it blends and can be filtered; the window's own format when it
    // has one with alpha.
    SurfacePtr converted{SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0)};
    if (!converted) {
        return nullptr;
    }
    const IconSize size = fitted_icon_size(converted->w, converted->h, max_size);
    if (size.width != converted->w || size.height != converted->h) {
        SurfacePtr scaled{
            SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_ARGB8888)};
        if (!scaled || SDL_SoftStretchLinear(converted.get(), nullptr, scaled.get(), nullptr) != 0) {
            return nullptr;
        }
        converted = std::move(scaled);
    }
    SDL_SetSurfaceBlendMode(converted.get(), SDL_BLENDMODE_BLEND);
    entry = std::move(converted);
    return entry.get();
}

}  // namespace byeorisom
